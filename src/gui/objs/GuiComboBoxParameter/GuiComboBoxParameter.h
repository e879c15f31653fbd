#ifndef GuiComboBoxParameter_h
#define GuiComboBoxParameter_h

#include "GuiParameter.h"

class QComboBox;

namespace Orva {

  /**
   * A combo box of the list options of a "combo" parameter. The chosen
   * option's exclusions are hidden as well as disabled by the window; the
   * widget never shows a helper button.
   */
  class GuiComboBoxParameter : public GuiParameter {
      Q_OBJECT

    public:
      GuiComboBoxParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      virtual ~GuiComboBoxParameter();

      iString Value() override;
      void Set(iString value) override;
      std::vector<std::string> Exclusions() override;

    private slots:
      void setOption(int option);

    private:
      QComboBox *p_combo;  //!< The combo box; deleted with the widget.
  };
}

#endif
