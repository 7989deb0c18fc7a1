/*
 * Shows a downloaded page whose pictures come over the network, limited in number, bytes and side
 * length. Load only fetches and emits Loaded; displaying the text takes a separate ShowPage call.
 * While the page is laid out, loadResource answers with a blank picture and starts the download,
 * and PictureArrived later puts the real one in its place. FPageUrl, FPictures and FRequested
 * belong to the page on show and must be reset before setHtml, which can already ask for
 * resources.
 */
#include "gui/panel/zBottomPageBrowser.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <utility>
#include <vector>

#include "core/ui/Unit_BottomPage.h"
#include "gui/common/zQtText.h"

namespace {

// What a picture shows until it has come, or when it never will. Never an
// empty answer: the document would then load the name from the disk itself.
const QImage& Blank() {
  static const QImage Image = [] {
    QImage I(1, 1, QImage::Format_ARGB32);
    I.fill(Qt::transparent);
    return I;
  }();
  return Image;
}

// Gives the one spelling of a picture's address, used as cache key, request key and name in the
// document. An empty result means refused. After NamePicturesByAddress the layout asks with names
// that went through here already, so a resolved address must resolve to itself.
QString PictureUrl(const QString& APageUrl, const QUrl& AName) {
  return Q(BottomPagePictureUrl(U(APageUrl), U(AName.toString(QUrl::FullyEncoded))));
}

}  // namespace

TBottomPageBrowser::TBottomPageBrowser(QWidget* AParent)
    : QTextBrowser(AParent), FNetwork(new QNetworkAccessManager(this)) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  document()->setUndoRedoEnabled(false);
}

QNetworkReply* TBottomPageBrowser::Fetch(const QUrl& AUrl, QNetworkRequest::RedirectPolicy ARedirects) {
  QNetworkRequest Request(AUrl);
  Request.setTransferTimeout(BottomPageTimeoutMs);
  Request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, ARedirects);
  QNetworkReply* Reply = FNetwork->get(Request);
  // Announced or not, no answer grows past the limit.
  connect(Reply, &QNetworkReply::downloadProgress, Reply, [Reply](qint64 AReceived, qint64 ATotal) {
    // ATotal is -1 while the length is unknown, hence the check on both numbers. abort() ends in
    // finished with an error, which the handlers drop.
    if (AReceived > BottomPageMaxBytes || ATotal > BottomPageMaxBytes) Reply->abort();
  });
  return Reply;
}

void TBottomPageBrowser::Load(const QUrl& AUrl) {
  QNetworkReply* Reply = Fetch(AUrl, QNetworkRequest::NoLessSafeRedirectPolicy);
  connect(Reply, &QNetworkReply::finished, this, [this, Reply] {
    Reply->deleteLater();
    if (Reply->error() != QNetworkReply::NoError) return;
    emit Loaded(Reply->url().toString(QUrl::FullyEncoded), QString::fromUtf8(Reply->readAll()));
  });
}

void TBottomPageBrowser::ShowPage(const QString& APageUrl, const QString& AHtml) {
  // The last page's pictures are of no use any more.
  const QList<QPointer<QNetworkReply>> Pending = std::exchange(FPictureReplies, {});
  // abort() emits finished at once, and that handler removes the reply from FPictureReplies. The
  // loop therefore runs over a list already taken out of the member.
  for (const QPointer<QNetworkReply>& Reply : Pending)
    if (Reply) Reply->abort();
  FPictures.clear();
  FRequested.clear();
  FPageUrl = APageUrl;
  setHtml(AHtml);
  NamePicturesByAddress();
}

QVariant TBottomPageBrowser::loadResource(int AType, const QUrl& AName) {
  if (AType != QTextDocument::ImageResource) return QByteArray("");
  const QString Url = PictureUrl(FPageUrl, AName);
  if (Url.isEmpty()) return Blank();
  if (const auto It = FPictures.constFind(Url); It != FPictures.cend()) return *It;
  FetchPicture(Url);
  return Blank();
}

void TBottomPageBrowser::FetchPicture(const QString& AUrl) {
  // An address stays in FRequested even when its download fails, so repeated layouts don't ask
  // again before the next ShowPage.
  if (FRequested.contains(AUrl) || FRequested.size() >= BottomPageMaxPictures) return;
  FRequested.insert(AUrl);
  // A redirect may not lead to another server either.
  QNetworkReply* Reply = Fetch(QUrl(AUrl), QNetworkRequest::SameOriginRedirectPolicy);
  FPictureReplies.append(Reply);
  connect(Reply, &QNetworkReply::finished, this, [this, Reply, AUrl] {
    Reply->deleteLater();
    FPictureReplies.removeAll(Reply);
    if (Reply->error() != QNetworkReply::NoError) return;
    PictureArrived(AUrl, Reply->readAll());
  });
}

void TBottomPageBrowser::PictureArrived(const QString& AUrl, const QByteArray& ABytes) {
  QBuffer Buffer;
  Buffer.setData(ABytes);
  Buffer.open(QIODevice::ReadOnly);
  QImageReader Reader(&Buffer);
  // The size is read from the header: a huge picture is never decoded.
  const QSize Size = Reader.size();
  if (!Size.isValid() || Size.width() > BottomPageMaxPictureSide || Size.height() > BottomPageMaxPictureSide) return;
  const QImage Image = Reader.read();
  if (Image.isNull()) return;
  FPictures.insert(AUrl, Image);
  // The name must equal the one in the image format, or the layout goes on showing the blank. It
  // was laid out at 1 x 1, so the whole document is then measured again.
  document()->addResource(QTextDocument::ImageResource, QUrl(AUrl), Image);
  document()->markContentsDirty(0, document()->characterCount());
}

void TBottomPageBrowser::NamePicturesByAddress() {
  struct TPicture {
    int Position;
    int Length;
    QTextImageFormat Format;
  };
  // Positions are collected first, because setCharFormat rebuilds the fragments being walked.
  // Changing formats moves no text, so the positions hold: one at 12 with length 1 selects 12 to
  // 13.
  std::vector<TPicture> Pictures;
  QTextDocument* Doc = document();
  for (QTextBlock Block = Doc->begin(); Block.isValid(); Block = Block.next()) {
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
      const QTextFragment Fragment = It.fragment();
      if (!Fragment.isValid() || !Fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat Format = Fragment.charFormat().toImageFormat();
      Format.setName(PictureUrl(FPageUrl, QUrl(Format.name())));
      Pictures.push_back({Fragment.position(), Fragment.length(), Format});
    }
  }
  QTextCursor Cursor(Doc);
  for (const TPicture& Picture : Pictures) {
    Cursor.setPosition(Picture.Position);
    Cursor.setPosition(Picture.Position + Picture.Length, QTextCursor::KeepAnchor);
    Cursor.setCharFormat(Picture.Format);
  }
}
