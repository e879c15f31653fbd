#ifndef GuiCubeParameter_h
#define GuiCubeParameter_h

#include "GuiFilenameParameter.h"

class QMenu;

namespace Orva {

  /**
   * The widget of a "cube" parameter: the file-name widget with an option
   * menu on its file button to choose the cube, edit its attributes in the
   * cube attribute dialogs, open it in the cube viewer, or write its label
   * into the window's log area.
   */
  class GuiCubeParameter : public GuiFilenameParameter {
      Q_OBJECT

    public:
      GuiCubeParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      virtual ~GuiCubeParameter();

    private slots:
      void SelectAttribute();
      void ViewCube();
      void ViewLabel();

    private:
      friend class GuiTestAccess;
      void openForView(bool showLabel);

      QMenu *p_menu;  //!< The option menu; deleted with the widget.
  };
}

#endif
