#include "GuiParameter.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>

#include "Filename.h"
#include "GuiHelperAction.h"
#include "iException.h"
#include "UserInterface.h"

namespace Orva {

  namespace {
    //! Whether an inclusive flag reads as one of the model's true words.
    bool inclusive(std::string const &flag) {
      std::string upper = iString::UpCase(flag);
      return upper == "YES" || upper == "TRUE" || upper == "Y" || upper == "T";
    }

    //! The list of names that a size and an accessor give, joined by ", ".
    template <typename Size, typename Item>
    QString joined(Size size, Item item) {
      QStringList names;
      for (int i = 0; i < size(); i++) names << QString::fromStdString(item(i));
      return names.join(", ");
    }
  }


  /**
   * Builds the name label into the grid at the parameter's row, column 0,
   * with the brief as tool tip and the help text as What's This text.
   */
  GuiParameter::GuiParameter(QGridLayout *grid, UserInterface &ui, int group, int param)
      : QObject(), p_fileButton(nullptr), p_lineEdit(nullptr), p_group(group), p_param(param),
        p_ui(&ui), p_label(nullptr), p_type(StringWidget), p_helperMenu(nullptr) {
    p_name = ui.ParamName(group, param);

    p_fileButton = new QToolButton;
    p_lineEdit = new QLineEdit;

    p_label = new QLabel(QString::fromStdString(p_name), nullptr, Qt::WindowFlags());
    p_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    p_label->setToolTip(QString::fromStdString(ui.ParamBrief(group, param)));
    grid->addWidget(p_label, param, 0, Qt::AlignCenter);

    p_label->setWhatsThis(helpText());
    p_helperMenu = nullptr;
  }


  /**
   * Frees the helper menu, and the text field and file button when no kind
   * placed them (they have no parent then); placed widgets belong to the
   * group box, which outlives the widget object.
   */
  GuiParameter::~GuiParameter() {
    delete p_helperMenu;
    p_helperMenu = nullptr;
    if (p_lineEdit && !p_lineEdit->parent()) delete p_lineEdit;
    if (p_fileButton && !p_fileButton->parent()) delete p_fileButton;
    p_lineEdit = nullptr;
    p_fileButton = nullptr;
    p_widgets.clear();
  }


  //! The What's This text of the name label, assembled from the model.
  QString GuiParameter::helpText() const {
    UserInterface &ui = *p_ui;
    int g = p_group, p = p_param;
    auto q = [](std::string const &s) { return QString::fromStdString(s); };

    QString help = "<b>Parameter:</b> " + q(p_name);
    help += "<p><b>Type:</b> " + q(ui.ParamType(g, p)) + "</p>";
    help += "<p><b>Brief:</b> " + q(ui.ParamBrief(g, p)) + "</p>";
    std::string def = ui.ParamDefault(g, p);
    help += "<p><b>Default: </b>" + q(def.empty() ? "None" : def) + "</p>";

    std::string internal = ui.ParamInternalDefault(g, p);
    if (!internal.empty()) help += "<p><b>Internal Default: </b> " + q(internal) + "</p>";
    std::string pixelType = ui.PixelType(g, p);
    if (!pixelType.empty()) help += "<p><b>Pixel Type: </b> " + q(pixelType) + "</p>";

    std::string minimum = ui.ParamMinimum(g, p);
    if (!minimum.empty()) {
      help += (inclusive(ui.ParamMinimumInclusive(g, p)) ?
               "<p><b>Greater Than Or Equal To: </b>" : "<p><b>Greater Than: </b>") +
              q(minimum) + "</p>";
    }
    std::string maximum = ui.ParamMaximum(g, p);
    if (!maximum.empty()) {
      help += (inclusive(ui.ParamMaximumInclusive(g, p)) ?
               "<p><b>Less Than Or Equal To: </b>" : "<p><b>Less Than: </b>") +
              q(maximum) + "</p>";
    }

    struct NameList {
      char const *heading;
      QString names;
    };
    NameList const lists[] = {
      {"<p><b>Less Than: </b>",
       joined([&] { return ui.ParamLessThanSize(g, p); },
              [&](int i) { return ui.ParamLessThan(g, p, i); })},
      {"<p><b>Less Than Or Equal: </b>",
       joined([&] { return ui.ParamLessThanOrEqualSize(g, p); },
              [&](int i) { return ui.ParamLessThanOrEqual(g, p, i); })},
      {"<p><b>Not Equal: </b>",
       joined([&] { return ui.ParamNotEqualSize(g, p); },
              [&](int i) { return ui.ParamNotEqual(g, p, i); })},
      {"<p><b>Greater Than: </b>",
       joined([&] { return ui.ParamGreaterThanSize(g, p); },
              [&](int i) { return ui.ParamGreaterThan(g, p, i); })},
      {"<p><b>Greater Than Or Equal: </b>",
       joined([&] { return ui.ParamGreaterThanOrEqualSize(g, p); },
              [&](int i) { return ui.ParamGreaterThanOrEqual(g, p, i); })},
      {"<p><b>Inclusions: </b>",
       joined([&] { return ui.ParamIncludeSize(g, p); },
              [&](int i) { return ui.ParamInclude(g, p, i); })},
      {"<p><b>Exclusions: </b>",
       joined([&] { return ui.ParamExcludeSize(g, p); },
              [&](int i) { return ui.ParamExclude(g, p, i); })},
    };
    for (NameList const &list : lists) {
      if (!list.names.isEmpty()) help += list.heading + list.names + "</p>";
    }

    std::string odd = ui.ParamOdd(g, p);
    if (!odd.empty()) help += "<p><b>Odd: </b>" + q(odd) + "</p>";
    return help;
  }


  //! Whether the name label is enabled (the parameter is not excluded).
  bool GuiParameter::IsEnabled() const {
    return p_label->isEnabled();
  }


  /**
   * Whether the widget holds another value than the parameter gets without
   * input: its default, else its internal default, else nothing.
   */
  bool GuiParameter::IsModified() {
    if (!IsEnabled()) return false;
    std::string def = p_ui->ParamDefault(p_group, p_param);
    if (!def.empty()) return Value() != def;
    std::string internal = p_ui->ParamInternalDefault(p_group, p_param);
    if (!internal.empty()) return Value() != internal;
    return !Value().empty();
  }


  std::vector<std::string> GuiParameter::Exclusions() {
    return std::vector<std::string>();
  }


  //! Shows the entered value, else the value without input.
  void GuiParameter::Update() {
    if (p_ui->WasEntered(p_name)) Set(p_ui->GetAsString(p_name));
    else SetToDefault();
  }


  //! Shows the default, else the internal default, else nothing.
  void GuiParameter::SetToDefault() {
    std::string def = p_ui->ParamDefault(p_group, p_param);
    std::string internal = p_ui->ParamInternalDefault(p_group, p_param);
    if (!def.empty()) Set(def);
    else if (!internal.empty()) Set(internal);
    else Set("");
  }


  void GuiParameter::SetToCurrent() {
    Update();
  }


  /**
   * Enables or disables the label and the remembered widgets; with hide
   * they are also hidden while disabled. A combo box is only greyed.
   */
  void GuiParameter::SetEnabled(bool enabled, bool hide) {
    if (p_type == ComboWidget) {
      p_label->setEnabled(enabled);
      if (!p_widgets.isEmpty()) p_widgets.front()->setEnabled(enabled);
      return;
    }

    QList<QWidget *> all;
    all << p_label << p_widgets;
    for (QWidget *w : all) {
      w->setEnabled(enabled);
      w->show();
      if (hide && !enabled) w->hide();
    }
  }


  void GuiParameter::RememberWidget(QWidget *w) {
    p_widgets.append(w);
  }


  /**
   * Places the text field of a text kind: its changes emit ValueChanged, it
   * stands in column 2 of the parameter's row with the helper button in
   * column 3, and it is remembered.
   */
  void GuiParameter::PlaceTextField(QGridLayout *grid, QLineEdit *field) {
    connect(field, SIGNAL(textChanged(const QString &)), this, SIGNAL(ValueChanged()));
    grid->addWidget(field, p_param, 2);
    if (p_ui->HelpersSize(p_group, p_param) != 0) {
      grid->addWidget(AddHelpers(field), p_param, 3);
    }
    RememberWidget(field);
  }


  //! The text of a field as 8-bit text.
  iString GuiParameter::TextOf(QLineEdit *field) {
    return iString(field->text().toLatin1().toStdString());
  }


  /**
   * Builds the helper button of the parameter: a plain button for one
   * helper, a button with a menu of every helper for several. The actions
   * are children of parent; the button is remembered and returned for the
   * kind to place.
   */
  QWidget *GuiParameter::AddHelpers(QObject *parent) {
    UserInterface &ui = *p_ui;
    int g = p_group, p = p_param;
    int count = ui.HelpersSize(g, p);
    auto q = [](std::string const &s) { return QString::fromStdString(s); };

    auto iconOf = [&](int h) {
      std::string icon = ui.HelperIcon(g, p, h);
      if (icon.empty()) return QIcon();
      return QIcon(QPixmap(Filename::ToQt(Filename(icon).Expanded())));
    };
    auto actionOf = [&](int h) {
      GuiHelperAction *action = new GuiHelperAction(parent, q(ui.HelperFunction(g, p, h)));
      connect(action, SIGNAL(trigger(const QString &)), this, SIGNAL(HelperTrigger(const QString &)));
      return action;
    };
    auto function = [&](int h) {
      return "<p><b>Function:</b> " + q(ui.HelperDescription(g, p, h)) + "</p>";
    };

    QString name = q(ui.HelperButtonName(g, p, 0));
    bool hasIcon = !ui.HelperIcon(g, p, 0).empty();

    if (count == 1) {
      GuiHelperAction *action = actionOf(0);
      if (hasIcon) action->setIcon(iconOf(0));
      else action->setText(name);
      action->setToolTip(q(ui.HelperBrief(g, p, 0)));
      action->setWhatsThis(function(0));

      QToolButton *button = new QToolButton;
      button->setText(name);
      button->setDefaultAction(action);
      if (hasIcon) {
        button->setText("");
        button->setIconSize(QSize(22, 22));
        button->setIcon(iconOf(0));
      }
      else {
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(" " + button->text() + " "));
      }
      RememberWidget(button);
      return button;
    }

    if (p_helperMenu) {
      throw iException::Message(iException::ProgrammerError,
          "Can not call GuiParameter::AddHelpers twice", "GuiParameter.cpp", __LINE__);
    }
    p_helperMenu = new QMenu;

    GuiHelperAction *defaultAction = actionOf(0);
    if (hasIcon) defaultAction->setIcon(iconOf(0));
    else defaultAction->setText(name);

    QToolButton *button = new QToolButton;
    button->setText(name);
    button->setMenu(p_helperMenu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setDefaultAction(defaultAction);
    button->setToolTip(q(ui.HelperBrief(g, p, 0)));
    button->setWhatsThis(function(0) +
        "<p><b>Hint: </b> Click on the arrow to see more helper functions</p>");
    if (hasIcon) {
      button->setText("");
      button->setIconSize(QSize(22, 22));
      button->setIcon(iconOf(0));
    }
    else {
      button->setFixedWidth(button->fontMetrics().horizontalAdvance("  " + button->text() + "  "));
    }

    for (int h = 0; h < count; h++) {
      GuiHelperAction *entry = actionOf(h);
      entry->setText(q(ui.HelperBrief(g, p, h)));
      entry->setToolTip(q(ui.HelperBrief(g, p, h)));
      entry->setWhatsThis(function(h));
      p_helperMenu->addAction(entry);
    }

    RememberWidget(button);
    return button;
  }


  /**
   * The list option a text selects: the option whose value equals it in any
   * case, else the last option whose value begins with it; -1 for none.
   */
  int GuiParameter::ChosenOption(iString value) const {
    std::string text = iString::UpCase(value);
    int count = p_ui->ParamListSize(p_group, p_param);
    int chosen = -1;
    for (int o = 0; o < count; o++) {
      std::string option = iString::UpCase(p_ui->ParamListValue(p_group, p_param, o));
      if (option == text) return o;
      if (option.compare(0, text.size(), text) == 0) chosen = o;
    }
    return chosen;
  }


  //! The names that a list option excludes; none for -1.
  std::vector<std::string> GuiParameter::OptionExclusions(int option) const {
    std::vector<std::string> names;
    if (option < 0) return names;
    for (int i = 0; i < p_ui->ParamListExcludeSize(p_group, p_param, option); i++) {
      names.push_back(p_ui->ParamListExclude(p_group, p_param, option, i));
    }
    return names;
  }


  //! The display text of a list option: its brief, then its value in parentheses.
  QString GuiParameter::OptionText(int option) const {
    return QString::fromStdString(p_ui->ParamListBrief(p_group, p_param, option) + " (" +
                                  p_ui->ParamListValue(p_group, p_param, option) + ")");
  }
}
