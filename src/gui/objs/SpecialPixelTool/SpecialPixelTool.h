#ifndef SpecialPixelTool_h
#define SpecialPixelTool_h

#include <QColor>

#include "Tool.h"

class QAction;
class QDialog;
class QMenu;
class QSettings;
class QToolBar;
class QToolButton;

namespace Orva {

  /**
   * Chooses the display colours of the special pixel classes (Null, Lis,
   * Lrs, His, Hrs), of valid pixels below and above a stretch's pairs (Lds,
   * Hds) and of the viewport background, and applies them to every viewport
   * as the special outputs of its red, green and blue stretches. The
   * colours of "Default Color", with the user's changes, are kept in
   * "$HOME/.Orva/<parent window title>/Special Pixel Tool.config" when
   * applied in colour mode.
   */
  class SpecialPixelTool : public Tool {
      Q_OBJECT

    public:
      //! The classes, in the order of the stored colours and the buttons.
      enum Class { NullClass = 0, LisClass, LrsClass, LdsClass, HisClass, HrsClass, HdsClass,
                   BackgroundClass, Classes };

      SpecialPixelTool(QWidget *parent);
      virtual ~SpecialPixelTool();

      using Tool::addTo;
      void addTo(QMenu *menu) override;
      void addToPermanent(QToolBar *bar) override;

      QAction *action() const { return m_action; }
      QDialog *dialog() const { return m_dialog; }
      QToolButton *button(Class c) const { return m_buttons[c]; }
      //! The colour a class's button shows.
      QColor shownColor(Class c) const;
      //! What "Default Color" shows for a class.
      QColor storedColor(Class c) const { return m_stored[c]; }
      bool colorMode() const { return m_colorMode; }
      //! The settings file of the tool.
      QString settingsFileName() const;

    signals:
      void setDefaultColors();

    public slots:
      void updateTool() override;
      void apply();
      void setNullColor();
      void setLisColor();
      void setLrsColor();
      void setLdsColor();
      void setHisColor();
      void setHrsColor();
      void setHdsColor();
      void setBgColor();
      void defaultBW();
      void defaultColor();

    protected:
      QString menuName() const override;
      bool eventFilter(QObject *watched, QEvent *event) override;

    private slots:
      void restoreApplied();

    private:
      void setColor(QToolButton *button);
      void showColor(Class c, const QColor &color);
      void readSettings();
      void writeSettings();
      void keepApplied();

      QAction *m_action;
      QWidget *m_parent;
      QDialog *m_dialog;
      QColor m_stored[Classes];
      QToolButton *m_buttons[Classes];
      QSettings *m_settings;
      bool m_colorMode;
      //! What the buttons showed, and the colour mode, when the dialog opened or last applied.
      QColor m_applied[Classes];
      bool m_appliedColorMode;
  };
}

#endif
