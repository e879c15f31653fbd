#ifndef ImageTab_h
#define ImageTab_h

#include <QWidget>

class QLineEdit;

namespace Orva {

  /**
   * The "Image" page of the find tool's dialog: a sample and a line field,
   * each labelled, for typing an image point.
   */
  class ImageTab : public QWidget {
      Q_OBJECT

    public:
      ImageTab(QWidget *parent = nullptr);
      virtual ~ImageTab();

      QLineEdit *p_sampLineEdit;  //!< the sample field
      QLineEdit *p_lineLineEdit;  //!< the line field
  };
}

#endif
