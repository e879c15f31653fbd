// The tab bar and its tabs: selection with and without radio style, radio
// groups, index access and the tab without a widget.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "GuiTestSupport.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Tab.h"
#include "TabBar.h"

using namespace Orva;

namespace {
  //! A window of a tab bar above panels, one panel per tab.
  class Tabs : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        m_window.reset(new QWidget);
        m_bar = new TabBar;
        QVBoxLayout *layout = new QVBoxLayout(m_window.get());
        layout->addWidget(m_bar);
        m_panels = new QHBoxLayout;
        layout->addLayout(m_panels);
      }

      void TearDown() override { m_window.reset(); }

      //! Adds tabs of the given radio groups, each with a panel of its own.
      void addTabs(std::vector<int> const &groups) {
        for (int group : groups) {
          QLabel *panel = new QLabel(QString("Panel %1").arg(m_tabs.size()));
          m_panels->addWidget(panel);
          Tab *tab = new Tab(panel, m_window.get());
          tab->setText(QString("Tab %1").arg(m_tabs.size()));
          tab->setRadioGroup(group);
          m_bar->addTab(tab);
          m_tabs.push_back(tab);
          m_widgets.push_back(panel);
        }
      }

      //! The selection of every tab as a string of 0 and 1; fails when the
      //! tab's checked state or its widget's visibility differ from it.
      std::string selection() {
        std::string bits;
        for (size_t i = 0; i < m_tabs.size(); i++) {
          bool selected = m_bar->isSelected(static_cast<int>(i));
          EXPECT_EQ(m_tabs[i]->isSelected(), selected) << "tab " << i;
          EXPECT_EQ(m_tabs[i]->isChecked(), selected) << "tab " << i;
          EXPECT_EQ(m_widgets[i]->isVisibleTo(m_window.get()), selected) << "tab " << i;
          bits += selected ? '1' : '0';
        }
        return bits;
      }

      std::unique_ptr<QWidget> m_window;
      TabBar *m_bar = nullptr;
      QHBoxLayout *m_panels = nullptr;
      std::vector<Tab *> m_tabs;
      std::vector<QWidget *> m_widgets;
  };


  TEST_F(Tabs, NewTabsAndAddingThem) {
    QLabel panel;
    Tab tab(&panel, nullptr);
    EXPECT_TRUE(tab.isCheckable());
    EXPECT_EQ(tab.getPosition(), 0);
    EXPECT_EQ(tab.getRadioGroup(), 0);
    EXPECT_FALSE(tab.isSelected());

    EXPECT_EQ(m_bar->size(), 0);
    EXPECT_TRUE(m_bar->noneSelected());
    EXPECT_FALSE(m_bar->radioStyle());

    addTabs({0, 0, 0});
    EXPECT_EQ(m_bar->size(), 3);
    EXPECT_EQ(m_bar->actions().size(), 3);
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(m_tabs[i]->getPosition(), i);
      EXPECT_EQ(m_bar->actions()[i], m_tabs[i]);
    }
    m_window->show();
    EXPECT_EQ(selection(), "000");
    EXPECT_TRUE(m_bar->noneSelected());

    // The tab tells its position when triggered.
    QSignalSpy clicked(m_tabs[2], SIGNAL(clicked(const int &)));
    m_tabs[2]->trigger();
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 2);
    EXPECT_FALSE(m_bar->noneSelected());
  }


  // Triggering tabs as the user does, with and without radio style.
  TEST_F(Tabs, TriggeringTabs) {
    struct Case {
      char const *what;
      bool radio;
      std::vector<int> groups;
      std::vector<int> triggers;
      std::vector<std::string> after;  // the selection after each trigger
    };
    Case const cases[] = {
      {"radio: the other tab of the group is deselected, then none", true, {0, 0},
       {0, 1, 1}, {"10", "01", "00"}},
      {"radio: default groups behave as one", true, {0, 0, 0},
       {0, 2, 1, 1}, {"100", "001", "010", "000"}},
      {"radio: groups are independent", true, {0, 1, 0, 1},
       {0, 1, 2, 3, 2}, {"1000", "1100", "0110", "0011", "0001"}},
      {"no radio style: each tab toggles alone", false, {0, 0, 0},
       {0, 1, 2, 1, 0}, {"100", "110", "111", "101", "001"}},
    };
    for (Case const &c : cases) {
      SCOPED_TRACE(c.what);
      TearDown();
      SetUp();
      m_tabs.clear();
      m_widgets.clear();
      m_bar->setRadioStyle(c.radio);
      EXPECT_EQ(m_bar->radioStyle(), c.radio);
      addTabs(c.groups);
      m_window->show();
      for (size_t i = 0; i < c.triggers.size(); i++) {
        m_tabs[c.triggers[i]]->trigger();
        EXPECT_EQ(selection(), c.after[i]) << "after trigger " << i;
      }
    }
  }


  TEST_F(Tabs, SelectingByIndex) {
    m_bar->setRadioStyle(true);
    addTabs({0, 0, 1});
    m_window->show();

    // No radio rule when selecting by index.
    m_bar->setSelected(0, true);
    m_bar->setSelected(1, true);
    EXPECT_EQ(selection(), "110");

    // Indexes outside the list are ignored and answered false.
    for (int index : {-1, 3, 100}) {
      SCOPED_TRACE(index);
      m_bar->setSelected(index, true);
      EXPECT_FALSE(m_bar->isSelected(index));
      EXPECT_EQ(selection(), "110");
    }

    // A triggered tab of a group with two selected deselects the other.
    m_tabs[1]->trigger();
    EXPECT_EQ(selection(), "010");
    m_bar->setSelected(1, false);
    EXPECT_EQ(selection(), "000");
    EXPECT_TRUE(m_bar->noneSelected());
  }


  TEST_F(Tabs, EnablingTheBarEnablesItsTabs) {
    addTabs({0, 0});
    m_bar->setEnabled(false);
    EXPECT_FALSE(m_bar->isEnabled());
    for (Tab *tab : m_tabs) EXPECT_FALSE(tab->isEnabled());
    m_bar->setEnabled(true);
    EXPECT_TRUE(m_bar->isEnabled());
    for (Tab *tab : m_tabs) EXPECT_TRUE(tab->isEnabled());
  }


  TEST_F(Tabs, TabWithoutWidget) {
    std::string const message =
        "Tab::setSelected called but can't show or hide the associatedWidget because it is NULL!";
    Tab orphan(nullptr, nullptr);
    OrvaTest::expectError([&] { orphan.setSelected(true); }, iException::ProgrammerError, message);
    EXPECT_FALSE(orphan.isSelected());
    EXPECT_FALSE(orphan.isChecked());

    addTabs({0});
    OrvaTest::expectError([&] { m_bar->addTab(&orphan); }, iException::ProgrammerError, message);
    EXPECT_EQ(m_bar->size(), 1);
    EXPECT_EQ(m_bar->actions().size(), 1);
    EXPECT_EQ(orphan.getPosition(), 0);

    // The tab added next gets the next position.
    addTabs({0});
    EXPECT_EQ(m_tabs[1]->getPosition(), 1);
  }


  TEST_F(Tabs, DeletingTabsAndTheBarLeavesTheWidgets) {
    QLabel panel("kept");
    Tab *tab = new Tab(&panel, nullptr);
    delete tab;
    EXPECT_EQ(panel.text(), "kept");

    addTabs({0, 0});
    Tab *first = m_tabs[0];
    QWidget *widget = m_widgets[0];
    m_bar->setParent(nullptr);
    delete m_bar;
    m_bar = nullptr;
    EXPECT_EQ(first->getPosition(), 0);  // the tab belongs to the window
    EXPECT_NE(m_window->findChild<QLabel *>(), nullptr);
    EXPECT_EQ(widget->parent(), m_window.get());
  }


  TEST_F(Tabs, Screenshot) {
    m_bar->setRadioStyle(true);
    addTabs({0, 0, 0});
    m_window->resize(320, 90);
    m_window->show();
    m_tabs[1]->trigger();
    EXPECT_EQ(selection(), "010");
    GuiTest::screenshot(m_window.get(), "TabBar");
  }
}
