#ifndef GuiParameterFactory_h
#define GuiParameterFactory_h

class QGridLayout;

namespace Orva {
  class GuiParameter;
  class UserInterface;

  /**
   * Creates the widget of one parameter of the model, chosen by its type
   * text and whether it has list options.
   */
  class GuiParameterFactory {
    public:
      static GuiParameter *Create(QGridLayout *grid, UserInterface &ui, int group, int param);

    private:
      GuiParameterFactory() = delete;
  };
}

#endif
