#ifndef GuiBooleanParameter_h
#define GuiBooleanParameter_h

#include "GuiParameter.h"

class QCheckBox;

namespace Orva {

  /**
   * The check box of a "boolean" parameter; its value is "YES" or "NO".
   * Checked, it excludes the parameter's exclusions; unchecked, its
   * inclusions.
   */
  class GuiBooleanParameter : public GuiParameter {
      Q_OBJECT

    public:
      GuiBooleanParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      virtual ~GuiBooleanParameter();

      iString Value() override;
      void Set(iString value) override;
      bool IsModified() override;
      std::vector<std::string> Exclusions() override;

    private:
      QCheckBox *p_checkBox;  //!< The check box.
  };
}

#endif
