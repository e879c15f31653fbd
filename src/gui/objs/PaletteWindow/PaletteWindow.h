#ifndef PaletteWindow_h
#define PaletteWindow_h

#include <string>

#include <QMainWindow>

class QCloseEvent;
class QHideEvent;

namespace Orva {

  /**
   * A top-level tool window that belongs to a parent window and keeps its
   * position and size in "$HOME/.Orva/<parent title>/<own title>.config".
   * The folder is the parent's title when the palette is built; the file
   * name is the palette's title at each read or write (so the read done by
   * the constructor, before any title is set, uses ".config").
   */
  class PaletteWindow : public QMainWindow {
      Q_OBJECT

    public:
      PaletteWindow(QWidget *parent);
      virtual ~PaletteWindow();

      void readSettings();
      void writeSettings();

      bool eventFilter(QObject *watched, QEvent *event) override;

      //! The settings file as it is named now.
      QString settingsFileName() const;

    protected:
      void closeEvent(QCloseEvent *event) override;
      void hideEvent(QHideEvent *event) override;

    private:
      std::string p_appName;
  };
}

#endif
