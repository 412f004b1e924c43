// The scene of the game's window: every object, in its place in the tree and in stored order,
// with its stored settings and event wiring. Everything the game starts from is read here.
#include <utility>

#include "game/principale.h"

using namespace core;
using namespace platform;

namespace {

// Quaternion from its stored components, named so that glm's argument order can't mislead.
glm::quat StoredQuaternion(float x, float y, float z, float w) {
  glm::quat q;
  q.x = x;
  q.y = y;
  q.z = z;
  q.w = w;
  return q;
}

template <class T>
T* Make(TObject* parent, const char* name) {
  auto* object = new T;
  object->Name = name;
  if (parent) object->SetParent(parent);
  return object;
}

}  // namespace

void TfPrincipale::BuildScene(std::shared_ptr<const TBitmap> stoneTexture) {
  // Handlers are the form's methods; these turn one into the event type the platform wants.
  auto notify = [this](void (TfPrincipale::*method)(TObject*)) {
    return TNotifyEvent([this, method](TObject* sender) { (this->*method)(sender); });
  };

  Caption = "Rinkado";

  // Materials and actions are referred to by objects of the view, so they exist first; each
  // joins the form at its own place in the stored order below.
  auto* lightPalet = Make<TLightMaterialSource>(nullptr, "LightPalet");
  lightPalet->Diffuse = TAlphaColors::White;
  lightPalet->Ambient = 0xFF202020;
  lightPalet->Emissive = TAlphaColors::Null;
  lightPalet->Specular = 0xFF606060;
  lightPalet->Shininess = 30;

  auto* texture = Make<TLightMaterialSource>(nullptr, "textureTable");
  texture->Diffuse = TAlphaColors::Coral;
  texture->Ambient = TAlphaColors::Null;
  texture->Emissive = TAlphaColors::Null;
  texture->Specular = 0xFF606060;
  texture->Shininess = 40;
  texture->Texture = std::move(stoneTexture);

  auto* aquamarine = Make<TLightMaterialSource>(nullptr, "LightAquamarine");
  aquamarine->Diffuse = TAlphaColors::Aquamarine;
  aquamarine->Ambient = 0xFF202020;
  aquamarine->Emissive = TAlphaColors::Null;
  aquamarine->Specular = 0xFF606060;
  aquamarine->Shininess = 30;

  auto* actionList = Make<TActionList>(nullptr, "actListe");
  auto* play = Make<TAction>(actionList, "actJouer");
  play->Text = "Jouer";
  play->OnExecute = notify(&TfPrincipale::actJouerExecute);
  auto* help = Make<TAction>(actionList, "actAide");
  help->Text = "Aide";
  help->OnExecute = notify(&TfPrincipale::actAideExecute);

  LightPalet = lightPalet;
  textureTable = texture;
  LightAquamarine = aquamarine;
  actListe = actionList;
  actJouer = play;
  actAide = help;

  // --- The 3D view ------------------------------------------------------------------------
  affichage3D = Make<TViewport3D>(this, "affichage3D");
  affichage3D->Align = TAlignLayout::Client;
  affichage3D->Color = TAlphaColors::Black;
  affichage3D->RotationCenter = TPointF{0, 0};
  affichage3D->SetBounds(0, 0, 345, 540);
  affichage3D->OnClick = notify(&TfPrincipale::affichage3DClick);

  // The board frame: every game coordinate is in it.
  dmyPrincipal = Make<TDummy>(affichage3D, "dmyPrincipal");
  dmyPrincipal->Position.SetPoint({0, 0, 6});
  dmyPrincipal->Scale.SetPoint({0.5f, 0.5f, 0.5f});
  dmyPrincipal->RotationAngle.LoadAngles({290, 0, 0});
  dmyPrincipal->LoadOrientation(StoredQuaternion(-0.573576390743256f, 0, 0, 0.819151997566223f));

  raquetteJoueur = Make<TRoundCube>(dmyPrincipal, "raquetteJoueur");
  raquetteJoueur->Position.SetPoint({0, 19, 0.5f});
  raquetteJoueur->SetSize(3.5f, 1.5f, 1);
  raquetteJoueur->Cursor = TCursor::crHandPoint;
  raquetteJoueur->MaterialSource = aquamarine;
  raquetteJoueur->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, float x, float y,
                                       const TVector3D& pos, const TVector3D& dir) {
    raquetteJoueurMouseDown(s, b, sh, x, y, pos, dir);
  };
  raquetteJoueur->OnMouseMove = [this](TObject* s, TShiftState sh, float x, float y,
                                       const TVector3D& pos, const TVector3D& dir) {
    raquetteJoueurMouseMove(s, sh, x, y, pos, dir);
  };
  raquetteJoueur->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, float x, float y,
                                     const TVector3D& pos, const TVector3D& dir) {
    raquetteJoueurMouseUp(s, b, sh, x, y, pos, dir);
  };
  raquetteJoueur->OnRender = [this](TObject* s, TContext3D& c) { raquetteJoueurRender(s, c); };

  // The puck's frame; its position is the puck's, its Position.DefaultValue the direction.
  dmyPalet = Make<TDummy>(dmyPrincipal, "dmyPalet");
  dmyPalet->SetSize(1, 1, 1);
  dmyPalet->SetOpacity(1);

  apparition = Make<TFloatAnimation>(dmyPalet, "apparition");
  apparition->SetPropertyName("Opacity");
  apparition->StartValue = 0;
  apparition->StopValue = 1;
  apparition->Duration = 0.5f;
  apparition->OnFinish = notify(&TfPrincipale::apparitionFinish);

  disparition = Make<TFloatAnimation>(dmyPalet, "disparition");
  disparition->SetPropertyName("Opacity");
  disparition->StartValue = 1;
  disparition->StopValue = 0;
  disparition->Duration = 0.5f;
  disparition->OnFinish = notify(&TfPrincipale::disparitionFinish);

  palet = Make<TCylinder>(dmyPalet, "palet");
  palet->Scale.SetPoint({0.7f, 0.7f, 0.7f});
  palet->RotationAngle.LoadAngles({90, 0, 0});
  palet->LoadOrientation(StoredQuaternion(0.707106351852417f, 0, 0, 0.707107067108154f));
  palet->SetSize(2, 0.5f, 2);
  palet->SubdivisionsAxes = 32;
  palet->MaterialSource = lightPalet;

  // The playing field's outline: never shown in play, its size gives the puck's bounds.
  cubeBande = Make<TStrokeCube>(dmyPrincipal, "cubeBande");
  cubeBande->SetSize(16, 42, 1);
  cubeBande->Color = TAlphaColors::Black;
  cubeBande->HitTest = false;

  bordDroit = Make<TCube>(dmyPrincipal, "bordDroit");
  bordDroit->Position.SetX(8.5f);
  bordDroit->SetSize(1, 40, 4);
  bordDroit->MaterialSource = texture;
  bordDroit->OnClick = notify(&TfPrincipale::bordDroitClick);

  bordGauche = Make<TCube>(dmyPrincipal, "bordGauche");
  bordGauche->Position.SetX(-8.5f);
  bordGauche->SetSize(1, 40, 4);
  bordGauche->MaterialSource = texture;
  bordGauche->OnClick = notify(&TfPrincipale::bordDroitClick);

  base = Make<TCube>(dmyPrincipal, "base");
  base->Position.SetZ(2);
  base->SetSize(18, 40, 1);
  base->MaterialSource = texture;
  base->OnClick = notify(&TfPrincipale::bordDroitClick);

  txtGagne = Make<TText3D>(dmyPrincipal, "txtGagne");
  txtGagne->Position.SetPoint({0, 8, -2});
  txtGagne->SetSize(10, 6, 0.3f);
  txtGagne->SetText("Gagné");
  txtGagne->WordWrap = false;
  txtGagne->Flatness = 1;
  txtGagne->Sides = sdFront | sdBack | sdShaft;
  txtGagne->MaterialSource = lightPalet;
  txtGagne->MaterialBackSource = lightPalet;
  txtGagne->MaterialShaftSource = lightPalet;

  // The computer paddle's mover; start-up hands it to that paddle and names its property.
  CPUAI = Make<TFloatAnimation>(affichage3D, "CPUAI");
  CPUAI->Duration = 0.2f;
  CPUAI->Interpolation = TInterpolationType::Sinusoidal;
  CPUAI->StartValue = 0;
  CPUAI->StopValue = 0;

  // --- Control panel ----------------------------------------------------------------------
  pnlAction = Make<TPanel>(affichage3D, "pnlAction");
  pnlAction->Align = TAlignLayout::Bottom;
  pnlAction->SetBounds(0, 500, 345, 40);
  pnlAction->TabOrder = 0;

  btnJouer = Make<TButton>(pnlAction, "btnJouer");
  btnJouer->Action = play;
  btnJouer->SetBounds(5, 5, 92, 30);
  btnJouer->TabOrder = 0;

  btnAide = Make<TButton>(pnlAction, "btnAide");
  btnAide->Action = help;
  btnAide->SetBounds(244, 5, 93, 30);
  btnAide->TabOrder = 1;

  lblScore = Make<TLabel>(pnlAction, "lblScore");
  lblScore->SetBounds(104, 1, 128, 17);
  lblScore->HorzAlign = TTextAlign::Center;

  // Continuous from 0 to 4; the stored value raises no tracking event while loading.
  tbDifficulte = Make<TTrackBar>(pnlAction, "tbDifficulte");
  tbDifficulte->SetMin(0);
  tbDifficulte->SetMax(4);
  tbDifficulte->Frequency = 0;
  tbDifficulte->SetValue(2);
  tbDifficulte->SetBounds(100, 16, 137, 20);
  tbDifficulte->TabOrder = 3;
  tbDifficulte->OnTracking = notify(&TfPrincipale::tbDifficulteTracking);

  // The only light: a child of the view, so it doesn't turn with the board. Its stored
  // quaternion is its orientation; the stored angles are kept but don't describe it.
  lumiere = Make<TLight>(affichage3D, "lumiere");
  lumiere->LightType = TLightType::Directional;
  lumiere->Color = TAlphaColors::White;
  lumiere->Position.SetPoint({1.7349f, -5.6615f, -5.0f});
  lumiere->SpotCutOff = 180;
  lumiere->RotationAngle.LoadAngles({0.5159f, 347.4771f, 356.8279f});
  lumiere->LoadOrientation(StoredQuaternion(0.382493883371353f, 0.0271270200610161f,
                                            0.00812540110200644f, -0.92352420091629f));

  // The game's clock: a looping animation whose only job is to call the tick.
  aniBouclePrincipale = Make<TFloatAnimation>(affichage3D, "aniBouclePrincipale");
  aniBouclePrincipale->Loop = true;
  aniBouclePrincipale->Delay = 0.1f;
  aniBouclePrincipale->Duration = 0.1f;
  aniBouclePrincipale->SetPropertyName("RotationCenter.Y");
  aniBouclePrincipale->StartValue = 0;
  aniBouclePrincipale->StopValue = 1;
  aniBouclePrincipale->OnProcess = notify(&TfPrincipale::aniBouclePrincipaleProcess);
  aniBouclePrincipale->OnFinish = notify(&TfPrincipale::aniBouclePrincipaleFinish);
  aniBouclePrincipale->SetEnabled(true);  // only stored now; it starts when loading ends

  // --- Objects owned by the form, outside the view ------------------------------------------
  lightPalet->SetParent(this);
  texture->SetParent(this);
  aquamarine->SetParent(this);
  StyleBook = Make<TStyleBook>(this, "StyleBook");

  // The help page covers the whole window when shown.
  memAide = Make<TMemo>(this, "memAide");
  memAide->Align = TAlignLayout::Client;
  memAide->SetVisible(false);
  memAide->ReadOnly = true;
  memAide->WordWrap = true;
  memAide->TabOrder = 7;
  memAide->OnClick = notify(&TfPrincipale::memAideClick);
  memAide->Lines = {
      "Règles du jeu :",
      "",
      "Vous jouez contre l'ordinateur. Le premier qui marque 7 points remporte la partie.",
      "",
      "Pour marquer des points il suffit de renvoyer la balle à l'aide de la raquette et de "
      "marquer des buts à l'adversaire.",
      "",
      "Bon jeu !",
      "Velbrin.",
  };

  actionList->SetParent(this);

  // Keys and a gamepad steer the player's paddle at every clock step.
  Clock().AddStepListener(this);

  SetClientSize(345, 540);
}
