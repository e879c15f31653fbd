#ifndef ProgressBar_h
#define ProgressBar_h

#include <QProgressBar>
#include <QString>

namespace Orva {

  /**
   * A progress bar whose text is a label, a blank and the percentage, such
   * as "Opening cubes 45%"; with an empty label only the percentage.
   */
  class ProgressBar : public QProgressBar {
      Q_OBJECT

    public:
      ProgressBar(QWidget *parent = nullptr);
      ProgressBar(QString text, QWidget *parent = nullptr);
      virtual ~ProgressBar();

      //! Sets the label; it shows at the next repaint.
      void setText(QString text);
      QString text() const override;

    private:
      QString p_text;
  };
}

#endif
