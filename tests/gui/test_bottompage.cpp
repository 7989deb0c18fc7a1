// The bottom strip as the maker's page fills it, from a real server on
// 127.0.0.1: pictures only from the page's own server, nothing read from
// the local disk whatever the page names, links to the browser only on the
// web.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "GuiFixture.h"
#include "core/app/Unit_Copyright.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

namespace {

constexpr const char* PagePath = "/_Client/Client_Quillet/bottom.aspx";

QByteArray PngBytes(const QImage& AImage) {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  AImage.save(&Buffer, "PNG");
  return Bytes;
}

QImage Filled(int AWidth, int AHeight, QRgb AColor) {
  QImage Image(AWidth, AHeight, QImage::Format_ARGB32);
  Image.fill(AColor);
  return Image;
}

// A named pipe that notes whether anyone opened it for reading. A reader
// blocks until a writer comes: the watch comes as the writer and goes at
// once, so a reader sees the end instead of waiting for ever.
class TWatchedPipe {
 public:
  explicit TWatchedPipe(std::string APath) : FPath(std::move(APath)) {
    FMade = mkfifo(FPath.c_str(), 0600) == 0;
    FThread = std::thread([this] {
      while (!FStop) {
        const int Writer = open(FPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (Writer >= 0) {
          FOpened = true;
          close(Writer);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~TWatchedPipe() {
    FStop = true;
    FThread.join();
  }
  bool Made() const { return FMade; }
  bool Opened() const { return FOpened; }

 private:
  std::string FPath;
  bool FMade = false;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FOpened{false};
  std::thread FThread;
};

// A local file that notes every open and read.
class TWatchedFile {
 public:
  explicit TWatchedFile(const std::string& APath) {
    FNotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    FWatch = inotify_add_watch(FNotify, APath.c_str(), IN_OPEN | IN_ACCESS);
  }
  ~TWatchedFile() { close(FNotify); }
  bool Watching() const { return FNotify >= 0 && FWatch >= 0; }
  bool Touched() const {
    char Events[4096];
    return read(FNotify, Events, sizeof Events) > 0;
  }

 private:
  int FNotify = -1;
  int FWatch = -1;
};

class BottomPageTest : public TGuiFixture {
 protected:
  // The maker's site (the page's and the update's server) is the test's.
  BottomPageTest() { TCopyright::SetDefaultWebsite(Server.BaseUrl()); }

  QTextBrowser* Strip() const { return Find<QTextBrowser>(Panel(), "wbBottom"); }
  // Whether a picture of the strip shows AImage.
  bool Shows(const QImage& AImage) const {
    QTextDocument* Doc = Strip()->document();
    for (QTextBlock Block = Doc->begin(); Block.isValid(); Block = Block.next())
      for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextCharFormat Format = It.fragment().charFormat();
        if (!Format.isImageFormat()) continue;
        const QVariant Picture = Doc->resource(QTextDocument::ImageResource, QUrl(Format.toImageFormat().name()));
        if (Picture.userType() == QMetaType::QImage &&
            Picture.value<QImage>().convertToFormat(QImage::Format_ARGB32) == AImage)
          return true;
      }
    return false;
  }
  // Clicks the middle of the link whose text is AText.
  void ClickLink(const QString& AText) {
    QTextDocument* Doc = Strip()->document();
    for (QTextBlock Block = Doc->begin(); Block.isValid(); Block = Block.next())
      for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        if (!Fragment.charFormat().isAnchor() || Fragment.text() != AText) continue;
        QTextCursor Cursor(Doc);
        Cursor.setPosition(Fragment.position() + Fragment.length() / 2);
        const QPoint At = Strip()->cursorRect(Cursor).center();
        ASSERT_TRUE(Strip()->viewport()->rect().contains(At)) << AText.toStdString();
        QTest::mouseClick(Strip()->viewport(), Qt::LeftButton, {}, At);
        return;
      }
    ADD_FAILURE() << "no link " << AText.toStdString();
  }
  std::vector<std::string> OpenedAddresses() const {
    std::vector<std::string> Opened;
    for (const std::string& Action : Desktop.Actions())
      if (Action.rfind("open address ", 0) == 0) Opened.push_back(Action.substr(13));
    return Opened;
  }

  TLocalHttpServer Server;
  TTempDir Local;
};

TEST_F(BottomPageTest, PicturesComeOnlyFromThePagesServerAndNothingLocalIsRead) {
  const QImage ServerPicture = Filled(8, 6, qRgb(200, 30, 30));
  Server.Set("/img/logo.png", PngBytes(ServerPicture).toStdString());
  const std::string PipePath = Local.FilePath("pipe");
  const std::string LocalPicture = Local.FilePath("local.png");
  ASSERT_TRUE(Filled(8, 6, qRgb(30, 200, 30)).save(QString::fromStdString(LocalPicture), "PNG"));
  TWatchedPipe Pipe(PipePath);
  ASSERT_TRUE(Pipe.Made());
  TWatchedFile LocalFile(LocalPicture);
  ASSERT_TRUE(LocalFile.Watching());
  Server.Set(PagePath, "<p>news</p>"
                       "<img src=\"file://" + PipePath + "\"><img src=\"" + PipePath + "\">"
                       "<img src=\"file://" + LocalPicture + "\">"
                       "<img src=\"file:///etc/hostname\"><img src=\"/dev/zero\">"
                       "<img src=\"../../img/logo.png\">");

  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Panel()->LastPageUrl().isEmpty(); }, 20000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Shows(ServerPicture); }, 20000));
  // Painted as the agent sees it: nothing local is read for that either.
  Strip()->viewport()->grab();
  EXPECT_FALSE(Pipe.Opened());
  EXPECT_FALSE(LocalFile.Touched());
  EXPECT_FALSE(Shows(Filled(8, 6, qRgb(30, 200, 30))));
  // Local paths on the page are paths on its server.
  const std::vector<std::string> Requests = Server.Requests();
  EXPECT_NE(std::find(Requests.begin(), Requests.end(), "/dev/zero"), Requests.end());
  EXPECT_NE(std::find(Requests.begin(), Requests.end(), PipePath), Requests.end());

  // The window goes on answering: the detection ticks.
  const std::uint64_t Before = Desktop.QueryCount();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Desktop.QueryCount() >= Before + 5; }));
}

TEST_F(BottomPageTest, OnlyWebLinksGoToTheBrowser) {
  Server.Set(PagePath,
             "<p><a href=\"/news.aspx\">news</a> <a href=\"file:///etc/passwd\">local</a> "
             "<a href=\"javascript:alert(1)\">script</a> <a href=\"https://www.example.com/help\">help</a></p>");
  ASSERT_EQ(Start(), TStartUpResult::srRunning);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Panel()->LastPageUrl().isEmpty(); }, 20000));
  Desktop.ClearActions();
  for (const char* Link : {"news", "local", "script", "help"}) ClickLink(QString::fromUtf8(Link));
  EXPECT_EQ(OpenedAddresses(),
            (std::vector<std::string>{Server.Url("/news.aspx"), "https://www.example.com/help"}));
}

}  // namespace
