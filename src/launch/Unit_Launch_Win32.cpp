#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include "gui/app/Unit_EntryPoint.h"
#include "gui/common/zQtText.h"
#include "core/db/zFbClient.h"
#include "launch/Unit_Launch.h"
#include "platform/win32/zWin32Platform.h"

int LaunchQuillet(int argc, char** argv, const std::function<void(TEntryOptions&)>& ATune) {
  QApplication Application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  // Qt's loop dispatches the Win32 messages the backend's pauses wait for.
  TWin32Platform Desktop;

  TEntryOptions Options;
  Options.StartUp.Location.ExeFilePath = U(QDir::toNativeSeparators(QApplication::applicationFilePath()));
  // The database, pictures and updates live beside the program on Windows.
  Options.StartUp.DriveLetters = true;
  for (const QString& Argument : QApplication::arguments().mid(1)) Options.Arguments.push_back(U(Argument));
  Options.StartUp.HomeFolder = U(QDir::toNativeSeparators(QDir::homePath()));
  Options.StartUp.BackupFolder =
      U(QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) + '\\');
  if (ATune) ATune(Options);
  const int ExitCode = RunQuillet(Options);
  FbShutdownEngine();
  return ExitCode;
}
