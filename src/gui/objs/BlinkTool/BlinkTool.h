#ifndef BlinkTool_h
#define BlinkTool_h

#include "Tool.h"

class QAction;
class QDialog;
class QDoubleSpinBox;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace Orva {

  /**
   * The viewer tool behind the "Blink Comparator": a dialog that shows the
   * pictures of the linked viewports one at a time, unscaled and centred,
   * stepping by hand or after a delay, with a list of every viewport whose
   * rows toggle their link. The delay and the dialog's size are kept in
   * "$HOME/.Orva/pixscope/Blink Comparator.config".
   */
  class BlinkTool : public Tool {
      Q_OBJECT

    public:
      BlinkTool(QWidget *parent);
      virtual ~BlinkTool();

      bool eventFilter(QObject *o, QEvent *e) override;
      void addTo(QMenu *menu) override;
      void addToPermanent(QToolBar *toolbar) override;
      using Tool::addTo;
      void updateTool() override;

      //! The parts of the comparator, for the program and its tests.
      QAction *blinkAction() const { return p_action; }
      QDialog *dialog() const { return p_dialog; }
      QWidget *displayArea() const { return p_blinkWindow; }
      QListWidget *list() const { return p_listWidget; }
      QDoubleSpinBox *delaySpinBox() const { return p_timeBox; }
      bool timerOn() const { return p_timerOn; }

      //! The picture drawn last, shared by every blink tool of the process.
      static QPixmap lastPixmap();

    protected:
      QString menuName() const override;

    private slots:
      void toggleLink(QListWidgetItem *item);
      void reverse();
      void stop();
      void start();
      void advance();
      void timeout();
      void updateWindow();

    private:
      void readSettings();
      void writeSettings();
      void paintDisplay();
      QString settingsFile() const;

      QAction *p_action;
      QWidget *p_blinkWindow;
      QListWidget *p_listWidget;
      QDoubleSpinBox *p_timeBox;
      bool p_timerOn;
      QDialog *p_dialog;
  };
}

#endif
