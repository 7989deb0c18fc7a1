/*
 * Checks the notices laid over a control: where the box goes, how wide it is, how long it stays
 * and that a control has one box at a time. ShowHintText and ShowWaitingText put a box up, and
 * THintPanel_UI finds or closes it by its control. Tests about time wait in the real event loop
 * and hold the box in a QPointer, because it may be deleted once its time is over.
 */
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "GuiFixture.h"
#include "gui/common/Unit_Procedure_UI.h"
#include "gui/common/zHintPanel.h"

namespace {

// A control inside a parent, as the notices are laid over them.
struct THost {
  // Declared before Base, since members are built in this order and Base needs its parent, which
  // also owns it.
  QWidget Parent;
  QWidget* Base;
  explicit THost(QRect AGeometry) : Base(new QWidget(&Parent)) {
    Parent.resize(1000, 800);
    Base->setGeometry(AGeometry);
    Parent.show();
  }
};

}  // namespace

TEST(HintPanelTest, ANoticeIsCentredOverItsControlAndCloseItselfAfterItsTime) {
  THost Host(QRect(30, 40, 300, 80));
  THintPanel* Panel = TProcedure_UI::ShowHintText(Host.Base, QStringLiteral("成功复制到剪贴版！"), 64, 1500);
  ASSERT_NE(Panel, nullptr);
  // The box is placed in the parent's coordinates, so the control's own 30 and 40 are part of the
  // result.
  EXPECT_EQ(Panel->geometry(), QRect(30 + 15, 40 + 10, 260, 60));
  EXPECT_TRUE(Panel->isVisible());
  // Watched on the real timer: still there after 1.2 s, gone by 2.5 s.
  QPointer<THintPanel> Watched(Panel);
  QTest::qWait(1200);
  ASSERT_FALSE(Watched.isNull()) << "the notice closed too early";
  EXPECT_TRUE(Watched->isVisible());
  QTest::qWait(1300);
  EXPECT_TRUE(Watched.isNull() || !Watched->isVisible()) << "the notice is still up after 2.5 s";
}

TEST(HintPanelTest, LongTextsGetAWiderBoxAndMoreTime) {
  THost Host(QRect(0, 0, 650, 300));
  const QString Long(21, QChar(u'长'));
  THintPanel* Panel = TProcedure_UI::ShowHintText(Host.Base, Long, 16, 1500);
  EXPECT_EQ(Panel->width(), 450);
  // The 1500 asked for is a minimum here: a text of 21 characters raises it to 2000.
  EXPECT_EQ(Panel->TimerInterval(), 2000u);
}

TEST(HintPanelTest, ASecondNoticeRestartsTheTimeOfTheShownOne) {
  THost Host(QRect(0, 0, 400, 300));
  QPointer<THintPanel> First = TProcedure_UI::ShowHintText(Host.Base, QStringLiteral("第一"), 64, 1500);
  QTest::qWait(1000);
  ASSERT_FALSE(First.isNull());
  TProcedure_UI::ShowHintText(Host.Base, QStringLiteral("第二"), 64, 1500);
  // 2.2 s after the first: the second's own time still runs.
  QTest::qWait(1200);
  // Without the restart the box would have gone at 1.5 s; with it the time runs from 1.0 s to 2.5
  // s.
  ASSERT_FALSE(First.isNull()) << "the second notice did not restart the time";
  EXPECT_TRUE(First->isVisible());
  EXPECT_EQ(First->Text(), QStringLiteral("第二"));
  QTest::qWait(1300);
  EXPECT_TRUE(First.isNull() || !First->isVisible());
}

TEST(HintPanelTest, ASecondNoticeReusesTheBoxAndRestartsTheTime) {
  THost Host(QRect(0, 0, 400, 300));
  THintPanel* First = TProcedure_UI::ShowHintText(Host.Base, QStringLiteral("第一"), 64, 1500);
  THintPanel* Second = TProcedure_UI::ShowHintText(Host.Base, QStringLiteral("第二"), 16, 700);
  EXPECT_EQ(First, Second);
  EXPECT_EQ(Second->Text(), QStringLiteral("第二"));
  EXPECT_EQ(Second->IconIndex(), 16);
  EXPECT_EQ(Second->TimerInterval(), 700u);
  // Counted in the parent, so a second box left lying under the first would be found.
  EXPECT_EQ(Host.Parent.findChildren<THintPanel*>().size(), 1);
}

TEST(HintPanelTest, AReportListCentresTheBoxOverItsColumns) {
  QWidget Parent;
  Parent.resize(800, 400);
  auto* List = new QTreeWidget(&Parent);
  List->setGeometry(0, 0, 600, 300);
  List->setColumnCount(2);
  // Otherwise the last column would stretch to the list's edge, and the columns would not end at
  // 120 + 80 = 200 pixels.
  List->header()->setStretchLastSection(false);
  List->setColumnWidth(0, 120);
  List->setColumnWidth(1, 80);
  Parent.show();
  THintPanel* Panel = TProcedure_UI::ShowHintText(List, QStringLiteral("请选择一个文件！"), 48, 1500);
  EXPECT_EQ(Panel->width(), 160);
  EXPECT_EQ(Panel->x(), 15);
}

TEST(HintPanelTest, AWaitingPanelStaysUntilClosed) {
  THost Host(QRect(0, 0, 500, 300));
  TProcedure_UI::ShowWaitingText(Host.Base, QStringLiteral("请稍候"), 900);
  THintPanel* Panel = THintPanel_UI::FindHintPanel(Host.Base);
  ASSERT_NE(Panel, nullptr);
  // An interval of 0 means that no timer is going to close the box.
  EXPECT_EQ(Panel->TimerInterval(), 0u);
  EXPECT_TRUE(THintPanel_UI::CloseHintPanel(Host.Base));
  EXPECT_EQ(THintPanel_UI::FindHintPanel(Host.Base), nullptr);
  // Closing again is allowed and reports that there was nothing to close.
  EXPECT_FALSE(THintPanel_UI::CloseHintPanel(Host.Base));
}
