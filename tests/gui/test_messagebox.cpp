// The program's message boxes as Qt shows them: the agent reads and clicks
// Chinese buttons, and the click comes back as the answer.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "GuiFixture.h"
#include "gui/common/zUserDialogs_Qt.h"

TEST(MessageBoxTest, TheButtonsSpeakChineseAndTheClickedOneIsTheAnswer) {
  struct TCase {
    std::uint32_t Flags;
    const char* Click;
    int Answer;
  };
  // The last row names no button set, only an icon; such a box still offers 确定 and answers Ok.
  const TCase Cases[] = {
      {MsgBoxFlag::YesNo | MsgBoxFlag::IconQuestion, "是(&Y)", MsgBoxResult::Yes},
      {MsgBoxFlag::YesNo | MsgBoxFlag::IconQuestion, "否(&N)", MsgBoxResult::No},
      {MsgBoxFlag::OkCancel | MsgBoxFlag::IconWarning, "确定", MsgBoxResult::Ok},
      {MsgBoxFlag::OkCancel | MsgBoxFlag::IconWarning, "取消", MsgBoxResult::Cancel},
      {MsgBoxFlag::IconInformation, "确定", MsgBoxResult::Ok},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Click);
    bool Clicked = false;
    // MessageBox() does not return until the box is closed, so the click is queued beforehand; the
    // zero timer fires inside the box's own event loop, when the box is the active modal widget.
    QTimer::singleShot(0, [&] {
      auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(Box, nullptr);
      for (QAbstractButton* Button : Box->buttons())
        if (Button->text() == QString::fromUtf8(C.Click)) {
          QTest::mouseClick(Button, Qt::LeftButton);
          Clicked = true;
          return;
        }
      // With no matching button the box is still closed, so the call returns and the test fails on
      // Clicked instead of hanging.
      Box->reject();
    });
    const int Answer = TUserDialogs_Qt().MessageBox(0, "要保存吗？", "团队回复", C.Flags);
    EXPECT_TRUE(Clicked) << "no button reads " << C.Click;
    EXPECT_EQ(Answer, C.Answer);
  }
}
