#ifndef MainWindow_h
#define MainWindow_h

#include <string>

#include <QMainWindow>
#include <QSize>
#include <QString>

namespace Orva {

  /**
   * The base of the viewer's top-level windows: each keeps its position and
   * size in a settings file of its own, "$HOME/.Orva/<application>/<title>.config",
   * read when the window is built and written when it is closed or hidden.
   * The application name is the parent's title at construction, or the
   * window's own title when it has no parent.
   */
  class MainWindow : public QMainWindow {
      Q_OBJECT

    public:
      MainWindow(QString title, QWidget *parent = nullptr,
                 Qt::WindowFlags flags = Qt::WindowFlags());
      virtual ~MainWindow();

      virtual void readSettings();
      virtual void writeSettings() const;

      bool eventFilter(QObject *watched, QEvent *event) override;

      //! The application name: the folder of the settings file.
      std::string applicationName() const { return p_appName; }

      QString settingsFileName() const;
      static QString settingsFileName(const QString &folder, const QString &title);

      static QSize sizeOnScreen(QWidget *window, QSize wanted);
      static void moveOnScreen(QWidget *window);

    protected:
      void closeEvent(QCloseEvent *event) override;
      void hideEvent(QHideEvent *event) override;

    private:
      std::string p_appName;
  };
}

#endif
