// The program's start and idle cost on a real X server:
//   bench_app prepare DIR ITEMS   a first-start database in DIR with ITEMS more items
//   bench_app run DIR IDLE_SECONDS
// `run` starts Quillet on DIR (no start screen), reports the time from the
// process start to the panel's first paint, the resident memory then, and
// the CPU used while idle with the detection timer running.
#include <sys/resource.h>

#include <unistd.h>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "gui/app/MainForm_Unit.h"
#include "gui/app/Unit_EntryPoint.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/db/DmDB_Unit.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/db/zDataFile.h"
#include "launch/Unit_Launch.h"
#include "gui/panel/FormRightAssistant_Unit.h"

namespace {

double SecondsSinceBoot() {
  timespec Now{};
  clock_gettime(CLOCK_BOOTTIME, &Now);
  return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) / 1e9;
}

// When this process started, in seconds since boot (field 22 of stat).
double ProcessStartSinceBoot() {
  std::ifstream Stat("/proc/self/stat");
  std::string Line;
  std::getline(Stat, Line);
  std::istringstream Fields(Line.substr(Line.rfind(')') + 2));
  std::string Field;
  for (int i = 3; i <= 22 && Fields >> Field; ++i) {
  }
  return std::stod(Field) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// VmRSS counts the shared libraries and fonts too; RssAnon is ours alone.
long StatusKilobytes(const std::string& AKey) {
  std::ifstream Status("/proc/self/status");
  std::string Key;
  long Value = 0;
  while (Status >> Key) {
    if (Key == AKey) {
      Status >> Value;
      return Value;
    }
    Status.ignore(1 << 16, '\n');
  }
  return 0;
}

double CpuSeconds() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  auto Sec = [](const timeval& T) { return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_usec) / 1e6; };
  return Sec(Usage.ru_utime) + Sec(Usage.ru_stime);
}

int Prepare(const std::string& AFolder, int AItems) {
  const std::string Path = AFolder + "/knowledge.fdb";
  if (!TDataFile::ProvisionIfMissing(Path)) {
    std::fprintf(stderr, "cannot create %s\n", Path.c_str());
    return 1;
  }
  TDmDB Dm;
  TAnyDB_Firedac_Firebird DB;
  DB.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
  DB.SetConnectionParams_Local_UTF8(Path);
  DB.OpenConnection(false);
  DB.BeginTrans();
  for (int i = 0; i < AItems; ++i) {
    DB.AddInParam("KnowledgeID", TAnyVariant(100000 + i));
    DB.AddInParam("FolderID", TAnyVariant(1));
    DB.AddInParam("ContentType", TAnyVariant(0));
    DB.AddInParam("Phrase", TAnyVariant(std::string("亲，这是第") + std::to_string(i) + "条回复。"));
    DB.DoInsert("t_Knowledge");
  }
  DB.CommitTrans();
  DB.CloseConnection();
  return 0;
}

// Notes the panel's first paint.
class TFirstPaint : public QObject {
 public:
  double At = 0;

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::Paint && At == 0) At = SecondsSinceBoot();
    return QObject::eventFilter(AObject, AEvent);
  }
};

int Run(int argc, char** argv, const std::string& AFolder, int AIdleSeconds) {
  const double Started = ProcessStartSinceBoot();
  bool Reported = false;
  TFirstPaint FirstPaint;
  const int ExitCode = LaunchQuillet(argc, argv, [&](TEntryOptions& AOptions) {
    AOptions.StartUp.Location.DataFolder = AFolder + "/";
    AOptions.StartUp.BackupFolder = AFolder + "/";
    AOptions.SplashMilliSeconds = 0;
    AOptions.OnRunning = [&](TMainForm& AMainForm) {
      FormRightAssistant->installEventFilter(&FirstPaint);
      auto* Poll = new QTimer(&AMainForm);
      QObject::connect(Poll, &QTimer::timeout, [&, Poll] {
        if (FirstPaint.At == 0) return;
        Poll->stop();
        const double PanelMs = (FirstPaint.At - Started) * 1000;
        const long Rss = StatusKilobytes("VmRSS:");
        const long Anon = StatusKilobytes("RssAnon:");
        const double Cpu0 = CpuSeconds();
        const double Wall0 = SecondsSinceBoot();
        QTimer::singleShot(AIdleSeconds * 1000, &AMainForm, [&, PanelMs, Rss, Anon, Cpu0, Wall0] {
          const double IdlePercent = (CpuSeconds() - Cpu0) / (SecondsSinceBoot() - Wall0) * 100;
          std::printf("panel_ms=%.0f rss_mb=%.1f rss_anon_mb=%.1f idle_cpu_percent=%.3f\n", PanelMs,
                      static_cast<double>(Rss) / 1024, static_cast<double>(Anon) / 1024, IdlePercent);
          std::fflush(stdout);
          Reported = true;
          AMainForm.ActionSystem_ExitExecute();
        });
      });
      Poll->start(5);
    };
  });
  if (!Reported) {
    std::fprintf(stderr, "the program did not come up (is another Quillet running?)\n");
    return 1;
  }
  return ExitCode;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "prepare") return Prepare(argv[2], std::stoi(argv[3]));
  if (argc == 4 && std::string(argv[1]) == "run") return Run(argc, argv, argv[2], std::stoi(argv[3]));
  std::fprintf(stderr, "usage: bench_app prepare DIR ITEMS | bench_app run DIR IDLE_SECONDS\n");
  return 2;
}
