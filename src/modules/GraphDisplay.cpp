/*
 * Shows a finished picture and reads its keys until one leads back to the text screen. The end of
 * a run and F9 share one key loop, which a batch run skips, and both offer the picture to the
 * export before it. A run's picture is kept as the last graph first; F9 restores that graph
 * instead.
 */
#include "modules/GraphDisplay.h"

#include "modules/GraphExport.h"
#include "modules/GraphFiles.h"
#include "modules/Graphics2D.h"
#include "modules/PrintEcho.h"
#include "msg/MessageBox.h"
#include "platform/GraphicsDisplay.h"
#include "platform/Keyboard.h"
#include "platform/ProgramState.h"

void RunPictureKeys() {
  const PictureModule* m = PictureOwner;
  if (!m)
    return;
  OpenPicturePrompt(*m);
  ShowCrossHair();
  for (;;) {
    ShowPicture();
    int key = GetKey();
    if (key == Keys::Mouse) {
      MoveCrossHairByKey(*m, key);
      continue;
    }
    // A key the module declines falls through to the tests below. A taken key that leaves an error
    // pending ends the loop.
    if (m->takeKey) {
      HideCrossHair();
      ClosePicturePrompt();
      bool taken = m->takeKey(key);
      if (taken && !ErrorText.empty())
        break;
      if (taken)
        KeepLastGraph();
      OpenPicturePrompt(*m);
      ShowCrossHair();
      if (taken)
        continue;
    }
    if (MoveCrossHairByKey(*m, key))
      continue;
    if (key == Keys::F2 || key == Keys::F7) {
      // Both overlays come off before the picture is copied, so neither gets printed or saved.
      HideCrossHair();
      ClosePicturePrompt();
      GraphPicture picture;
      int background = 0;
      ShownGraphPicture(picture, background);
      if (key == Keys::F2)
        PrintPicture(picture, background, false);
      else
        SaveShownGraph(picture);
      OpenPicturePrompt(*m);
      ShowCrossHair();
      continue;
    }
    break;
  }
  HideCrossHair();
  ClosePicturePrompt();
}

void FinishGraphDisplay() {
  if (!GraphShowing)
    return;
  if (PictureOwner) {
    // Runs before the picture is kept and exported, so both see its result.
    if (PictureOwner->finish)
      PictureOwner->finish();
    KeepLastGraph();
    NotePictureShown();
    NoteExportedPicture();
    if (ErrorText.empty() && !Interrupted && !BatchMode)
      RunPictureKeys();
  }
  LeaveGraphicsScreen();
  PlaceNewLastGraph(KeepGraphOnDisk);
}

void ShowLastGraph() {
  if (!RestoreLastGraph()) {
    Beep();
    return;
  }
  // The export below reads this flag to choose between the shown picture and the kept one.
  GraphShowing = true;
  ShowPicture();
  NotePictureShown();
  NoteExportedPicture();
  if (!BatchMode)
    RunPictureKeys();
  LeaveGraphicsScreen();
  if (!ErrorText.empty()) {  // a zoom that failed: told here, as no run is there to tell it
    ShowMessage(ErrorText);
    ErrorText.clear();
    Interrupted = false;
  }
}

void ShowGraphicsScreen() {
  if (!ShowGraphicsPicture())
    BeginPicture(PlanePictures);
}
