// TfPrincipale: the game's one window. It builds the scene (table, paddles, puck, panel, help
// page), holds the game's six fields and every handler that the scene's events call.
#pragma once

#include <memory>

#include "game/sound_effects.h"
#include "platform/animation.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/material.h"
#include "platform/shapes.h"
#include "platform/viewport.h"

// The game's state. A tick does what the state shows; handlers only assign it. The values are
// those the game has always used: anything outside Menu..Aide makes a tick do nothing.
enum class GameState {
  Aucun = 0,   // none yet: the form before FormCreate
  Menu = 1,    // the board turns
  Partie = 2,  // a match is played
  Perdu = 3,   // the computer won the match
  Gagne = 4,   // the player won the match
  Aide = 5,    // the help page
};

class TfPrincipale : public platform::TForm, private platform::StepListener {
 public:
  // Builds the scene, starts the main loop as the stored settings say, then runs FormCreate.
  // stoneTexture is the table's image; without one the table is drawn in its plain colour.
  explicit TfPrincipale(std::shared_ptr<const core::TBitmap> stoneTexture = nullptr);
  ~TfPrincipale() override;

  // Scene objects, all owned by the form through the object tree.
  platform::TViewport3D* affichage3D = nullptr;
  platform::TDummy* dmyPrincipal = nullptr;
  platform::TRoundCube* raquetteJoueur = nullptr;
  platform::TDummy* dmyPalet = nullptr;
  platform::TFloatAnimation* apparition = nullptr;
  platform::TFloatAnimation* disparition = nullptr;
  platform::TCylinder* palet = nullptr;
  platform::TStrokeCube* cubeBande = nullptr;
  platform::TCube* bordDroit = nullptr;
  platform::TCube* bordGauche = nullptr;
  platform::TCube* base = nullptr;
  platform::TText3D* txtGagne = nullptr;
  platform::TFloatAnimation* CPUAI = nullptr;
  platform::TPanel* pnlAction = nullptr;
  platform::TButton* btnJouer = nullptr;
  platform::TButton* btnAide = nullptr;
  platform::TLabel* lblScore = nullptr;
  platform::TTrackBar* tbDifficulte = nullptr;
  platform::TLight* lumiere = nullptr;
  platform::TFloatAnimation* aniBouclePrincipale = nullptr;
  platform::TLightMaterialSource* LightPalet = nullptr;
  platform::TLightMaterialSource* textureTable = nullptr;
  platform::TLightMaterialSource* LightAquamarine = nullptr;
  platform::TStyleBook* StyleBook = nullptr;
  platform::TMemo* memAide = nullptr;
  platform::TActionList* actListe = nullptr;
  platform::TAction* actJouer = nullptr;
  platform::TAction* actAide = nullptr;

  // The game's own state.
  float vitesse = 0;          // puck step, board units per tick
  float vitesseInitiale = 0;  // base of the speed divisor, 50 once a match has started
  GameState jeu = GameState::Aucun;
  int scoreJoueur = 0;
  int scoreCPU = 0;
  float tempsReactionIA = 0;  // fixed part of the computer paddle's move time, seconds

  // Start-up.
  void FormCreate(platform::TObject* Sender);
  void initialiserPlateau();

  // States and the main-loop tick.
  void aniBouclePrincipaleProcess(platform::TObject* Sender);
  void actAideExecute(platform::TObject* Sender);
  void memAideClick(platform::TObject* Sender);
  void RetourMenu();
  void bordDroitClick(platform::TObject* Sender);
  void affichage3DClick(platform::TObject* Sender);

  // Serve and the cycle between points.
  void actJouerExecute(platform::TObject* Sender);
  void Service();
  void aniBouclePrincipaleFinish(platform::TObject* Sender);
  void disparitionFinish(platform::TObject* Sender);
  void apparitionFinish(platform::TObject* Sender);

  // Puck step, paddle rebound, computer opponent.
  void DeplacementPalet();
  void raquetteJoueurRender(platform::TObject* Sender, platform::TContext3D& Context);
  void CPU();
  void tbDifficulteTracking(platform::TObject* Sender);

  // Player's paddle.
  void raquetteJoueurMouseDown(platform::TObject* Sender, core::TMouseButton Button,
                               core::TShiftState Shift, float X, float Y,
                               const platform::TVector3D& RayPos,
                               const platform::TVector3D& RayDir);
  void raquetteJoueurMouseMove(platform::TObject* Sender, core::TShiftState Shift, float X, float Y,
                               const platform::TVector3D& RayPos,
                               const platform::TVector3D& RayDir);
  void raquetteJoueurMouseUp(platform::TObject* Sender, core::TMouseButton Button,
                             core::TShiftState Shift, float X, float Y,
                             const platform::TVector3D& RayPos, const platform::TVector3D& RayDir);

 private:
  // Who holds the player's paddle: a press on it (a drag, with the mouse or a finger) first, then
  // the keys and the d-pad, then the left stick. Only what holds it moves it, and it glides back
  // to the centre when the last of them lets go, never while another still holds it (a glide
  // begun by a drag's release stops as soon as the steering takes the paddle over).

  // The paddle steered without a mouse, in play only (principale_steering.cpp): held keys or the
  // d-pad move it at a steady pace, the left stick places it as a drag does. It moves as each
  // clock step begins.
  bool KeyNotTaken(platform::TKey key) override;
  void KeyReleased(platform::TKey key) override;
  void GamepadButtonChanged(platform::TGamepadButton button, bool down) override;
  void ClockWillStep() override;
  unsigned steeringHeld_ = 0;  // the keys no control took that push the paddle, a bit each
  bool steering_ = false;      // keys, the d-pad or the stick moved the paddle at the last step

  // The player's paddle, however steered (principale_paddle.cpp): how far either way of the
  // centre line it may go (to the cushions), and its glide back to the centre once let go.
  float PaddleReach() const;
  void GlidePaddleHome();
  // The form holds the paddle for a press on it until a button's release.
  bool PaddlePressed() const { return Captured() == raquetteJoueur; }

  // Sound: an effect caused by the puck comes from where the puck is seen on the board as play
  // stands it; the others from the middle (principale_sound.cpp). Only ever called after a
  // handler has done its work.
  void PlayFromPuck(TSoundEffect effect, float strength = 1);
  void PlayCentred(TSoundEffect effect);
  // The effects are made for each output the form is handed, and registered with it.
  void SoundOutputChanged() override;
  std::unique_ptr<TSoundEffects> soundEffects_;  // none while there is no output

  // Creates every object with its stored settings and wires the events (principale_scene.cpp).
  void BuildScene(std::shared_ptr<const core::TBitmap> stoneTexture);
};
