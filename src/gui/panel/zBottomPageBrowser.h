#pragma once
#include <QHash>
#include <QImage>
#include <QList>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QTextBrowser>

class QNetworkAccessManager;
class QNetworkReply;

// The bottom strip: a downloaded page with the pictures of the page's own
// server. Page and pictures come over the network with the same limits and
// off the GUI thread; nothing is ever read from the local disk, whatever
// the page names.
class TBottomPageBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit TBottomPageBrowser(QWidget* AParent = nullptr);

  // Fetches a page; Loaded tells its address (after redirects) and text.
  void Load(const QUrl& AUrl);
  // Shows a page that came from APageUrl; its pictures are fetched as the
  // layout asks for them and shown as they come.
  void ShowPage(const QString& APageUrl, const QString& AHtml);
  // The pictures that have come, by address (tests read them).
  const QHash<QString, QImage>& Pictures() const { return FPictures; }

 signals:
  void Loaded(const QString& AUrl, const QString& AHtml);

 protected:
  // Never the base class's: it reads whatever local file a name points to.
  QVariant loadResource(int AType, const QUrl& AName) override;

 private:
  QNetworkReply* Fetch(const QUrl& AUrl, QNetworkRequest::RedirectPolicy ARedirects);
  void FetchPicture(const QString& AUrl);
  void PictureArrived(const QString& AUrl, const QByteArray& ABytes);
  // Every picture of the document named by the address it is fetched from
  // ("" when refused), so that nothing below asks the disk about a name.
  void NamePicturesByAddress();

  QNetworkAccessManager* FNetwork;
  QString FPageUrl;
  QHash<QString, QImage> FPictures;
  QSet<QString> FRequested;
  QList<QPointer<QNetworkReply>> FPictureReplies;
};
