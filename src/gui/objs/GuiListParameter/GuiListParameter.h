#ifndef GuiListParameter_h
#define GuiListParameter_h

#include "GuiParameter.h"

class QButtonGroup;

namespace Orva {

  /**
   * A column of radio buttons, one per list option of a parameter; a helper
   * button stands on the first option's line.
   */
  class GuiListParameter : public GuiParameter {
      Q_OBJECT

    public:
      GuiListParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      virtual ~GuiListParameter();

      iString Value() override;
      void Set(iString value) override;
      std::vector<std::string> Exclusions() override;

    private:
      QButtonGroup *p_buttonGroup;  //!< One radio button per option; deleted with the widget.
  };
}

#endif
