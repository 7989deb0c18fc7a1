/*
 * Sets up a progress dialog without a cancel button that is already visible when the constructor
 * returns.
 */
#include "gui/common/zWaitNote.h"

#include <QCloseEvent>

TWaitNote::TWaitNote(QWidget* AOwner, const QString& AText)
    : QProgressDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("dlgWait"));
  setWindowTitle(AOwner != nullptr ? AOwner->windowTitle() : QString());
  setWindowModality(Qt::WindowModal);
  setCancelButton(nullptr);
  // Without these two, reaching the maximum or a reset could hide the note.
  setAutoClose(false);
  setAutoReset(false);
  // A moving bar: how far the work is, is not known.
  setRange(0, 0);
  setMinimumDuration(0);
  setLabelText(AText);
  show();
}

void TWaitNote::closeEvent(QCloseEvent* AEvent) { AEvent->ignore(); }
