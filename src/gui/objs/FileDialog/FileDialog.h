#ifndef FileDialog_h
#define FileDialog_h

#include <functional>
#include <string>

#include <QDir>
#include <QIODevice>
#include <QFileDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QCloseEvent;
class QComboBox;
class QPushButton;

namespace Orva {

  /**
   * The widget-based file chooser of the viewer. It opens in the caller's
   * folder with the caller's name filters, keeps a filter the user types in
   * that list, reports each chosen file with fileSelected(QString), hands
   * the last folder back to the caller on cancel and acceptance, and keeps
   * its position and size in "$HOME/.Orva/<application>/<title>.config".
   *
   * The caller owns the filter list and the folder and keeps both alive as
   * long as the dialog.
   */
  class FileDialog : public QFileDialog {
      Q_OBJECT

    public:
      FileDialog(QString title, QStringList &filterList, QDir &directory,
                 QWidget *parent = nullptr);
      virtual ~FileDialog();

      bool eventFilter(QObject *watched, QEvent *event) override;

      void readSettings();
      void writeSettings();

      static bool mayReplace(QWidget *dialog, QString const &file);
      static QString getSaveFileName(QWidget *parent, QString const &caption,
                                     QString const &start, QString const &filter,
                                     std::function<QString(QString const &)> written = nullptr);
      static bool writeWhole(QString const &file, std::function<bool(QIODevice &)> write,
                             bool *opened = nullptr);
      static void writeLines(QString const &file, QStringList const &lines);

      //! The application name: the folder of the settings file.
      std::string applicationName() const { return p_appName; }
      QString settingsFileName() const;

    signals:
      void fileSelected(QString file);
      void filterSelected(QString filter);

    protected slots:
      void sendSignal();
      void done();
      void cancel();
      void saveFilter();

    protected:
      // The dialog's own done() stands beside QFileDialog's done(int).
      using QFileDialog::done;
      void closeEvent(QCloseEvent *event) override;
      void hideEvent(QHideEvent *event) override;
      void showEvent(QShowEvent *event) override;

      QList<QComboBox *> p_comboBoxes;
      QList<QPushButton *> p_pushButtons;

    private:
      std::string p_appName;
      QStringList &p_filterList;
      QDir &p_dir;
  };
}

#endif
