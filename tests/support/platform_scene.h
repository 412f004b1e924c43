// A scene shaped like the game's, built from platform objects only (no game code): a 345 x 540
// form, a client-aligned view, the tilted board with its table top, cushions, paddles and puck,
// a light, and a bottom panel with two buttons, a label and a track bar. Tests and benchmarks
// of the platform use it to check camera, picking, routing and paint on realistic geometry.
#pragma once

#include <glm/gtc/quaternion.hpp>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/material.h"
#include "platform/shapes.h"
#include "platform/viewport.h"

namespace testing_support {

// Stored quaternions are given as (x, y, z, w); glm takes w first.
inline glm::quat QuatXYZW(float x, float y, float z, float w) { return glm::quat(w, x, y, z); }

// Builds one complete form in its constructor and leaves the parts in public pointers, so a caller
// can move, pick or inspect them directly. The view holds the tilted board with its 3D objects,
// the light and the panel of flat controls; materials, actions and a hidden memo hang from the
// form itself. Places on the board are in board units and reach the scene through the board's
// scale, turn and offset.
class PlatformScene {
 public:
  PlatformScene() {
    using namespace platform;
    // The tree is built, sized and filled between BeginLoading and EndLoading; a new object
    // belongs inside that pair.
    form.BeginLoading();

    paddleMaterial = Own<TLightMaterialSource>(form);
    tableMaterial = Own<TLightMaterialSource>(form);
    puckMaterial = Own<TLightMaterialSource>(form);

    view = Own<TViewport3D>(form);
    view->Align = TAlignLayout::Client;
    view->SetBounds(0, 0, 345, 540);

    board = Own<TDummy>(*view);
    board->Position.SetZ(6);
    board->Scale.SetPoint({0.5f, 0.5f, 0.5f});
    board->RotationAngle.LoadAngles({290, 0, 0});
    // The same turn as the angles above: 290 degrees is -70, whose half has sine -0.5736 and
    // cosine 0.8192. Change both together.
    board->LoadOrientation(QuatXYZW(-0.573576390743256f, 0, 0, 0.819151997566223f));

    paddle = Own<TRoundCube>(*board);
    paddle->Position.SetPoint({0, 19, 0.5f});
    paddle->SetSize(3.5f, 1.5f, 1);
    paddle->MaterialSource = paddleMaterial;

    // The dummy carries the puck's place and its child the shape, so moving the puck leaves the
    // disc's own turn and scale alone. The disc is 2 x 0.7 = 1.4 board units across, or 0.7 in the
    // scene after the board's 0.5.
    puck = Own<TDummy>(*board);
    disc = Own<TCylinder>(*puck);
    disc->Scale.SetPoint({0.7f, 0.7f, 0.7f});
    disc->RotationAngle.LoadAngles({90, 0, 0});
    disc->LoadOrientation(QuatXYZW(0.707106351852417f, 0, 0, 0.707107067108154f));
    disc->SetSize(2, 0.5f, 2);
    disc->SubdivisionsAxes = 32;
    disc->MaterialSource = puckMaterial;

    outline = Own<TStrokeCube>(*board);
    outline->SetSize(16, 42, 1);
    // The outline surrounds the paddles and the puck, so it must not answer a pick meant for them.
    outline->HitTest = false;

    rightCushion = Own<TCube>(*board);
    // With boxes centred on their position, this one spans 8 to 9: the inner face meets the
    // 16-wide outline, the outer face the edge of the 18-wide base. The left cushion mirrors it.
    rightCushion->Position.SetX(8.5f);
    rightCushion->SetSize(1, 40, 4);
    rightCushion->MaterialSource = tableMaterial;

    leftCushion = Own<TCube>(*board);
    leftCushion->Position.SetX(-8.5f);
    leftCushion->SetSize(1, 40, 4);
    leftCushion->MaterialSource = tableMaterial;

    base = Own<TCube>(*board);
    base->Position.SetZ(2);
    base->SetSize(18, 40, 1);
    base->MaterialSource = tableMaterial;

    // The computer's paddle: the same box at the far end, never picked.
    cpuPaddle = Own<TRoundCube>(*board);
    cpuPaddle->Position.SetPoint({0, -18, 0.5f});
    cpuPaddle->SetSize(3.5f, 1.5f, 1);
    cpuPaddle->MaterialSource = paddleMaterial;
    cpuPaddle->HitTest = false;

    panel = Own<TPanel>(*view);
    panel->Align = TAlignLayout::Bottom;
    // 500 + 40 ends at the view's height of 540. The children's bounds count from the panel's
    // corner, so the play button starts at y = 505 in the view.
    panel->SetBounds(0, 500, 345, 40);

    // A child of the view rather than of the board, so tilting the board does not turn the light.
    light = Own<TLight>(*view);
    light->LoadOrientation(QuatXYZW(0.382493883371353f, 0.0271270200610161f, 0.00812540110200644f,
                                    -0.92352420091629f));

    actions = Own<TActionList>(form);
    playAction = Own<TAction>(*actions);
    playAction->Text = "Jouer";
    helpAction = Own<TAction>(*actions);
    helpAction->Text = "Aide";

    playButton = Own<TButton>(*panel);
    playButton->Action = playAction;
    playButton->SetBounds(5, 5, 92, 30);
    helpButton = Own<TButton>(*panel);
    helpButton->Action = helpAction;
    helpButton->SetBounds(244, 5, 93, 30);
    helpButton->TabOrder = 1;
    score = Own<TLabel>(*panel);
    score->SetBounds(104, 1, 128, 17);
    score->HorzAlign = TTextAlign::Center;
    bar = Own<TTrackBar>(*panel);
    bar->SetBounds(100, 16, 137, 20);
    bar->SetMax(4);
    bar->SetValue(2);
    bar->TabOrder = 3;

    memo = Own<TMemo>(form);
    memo->Align = TAlignLayout::Client;
    // The memo is client-aligned on the form like the view, so it stays hidden until a test wants
    // it shown.
    memo->SetVisible(false);
    memo->ReadOnly = true;
    memo->WordWrap = true;
    memo->Lines = {"Règles du jeu :", "", "Bon jeu !"};

    form.SetClientSize(345, 540);
    form.EndLoading();
  }

  template <typename T>
  static T* Own(platform::TObject& parent) {
    // No owning pointer is kept here: the object is handed to its parent, and this class deletes
    // nothing itself.
    T* object = new T;
    object->SetParent(&parent);
    return object;
  }

  platform::TForm form;
  platform::TViewport3D* view = nullptr;
  platform::TDummy* board = nullptr;
  platform::TRoundCube* paddle = nullptr;
  platform::TDummy* puck = nullptr;
  platform::TCylinder* disc = nullptr;
  platform::TStrokeCube* outline = nullptr;
  platform::TCube* rightCushion = nullptr;
  platform::TCube* leftCushion = nullptr;
  platform::TCube* base = nullptr;
  platform::TRoundCube* cpuPaddle = nullptr;
  platform::TLight* light = nullptr;
  platform::TPanel* panel = nullptr;
  platform::TButton* playButton = nullptr;
  platform::TButton* helpButton = nullptr;
  platform::TLabel* score = nullptr;
  platform::TTrackBar* bar = nullptr;
  platform::TMemo* memo = nullptr;
  platform::TActionList* actions = nullptr;
  platform::TAction* playAction = nullptr;
  platform::TAction* helpAction = nullptr;
  platform::TLightMaterialSource* paddleMaterial = nullptr;
  platform::TLightMaterialSource* tableMaterial = nullptr;
  platform::TLightMaterialSource* puckMaterial = nullptr;
};

}  // namespace testing_support
