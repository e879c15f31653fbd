#ifndef GroundTab_h
#define GroundTab_h

#include <QWidget>

class QLineEdit;

namespace Orva {

  /**
   * The "Ground" page of the find tool's dialog: a latitude field that
   * accepts -90 to 90 degrees and a longitude field, each labelled.
   *
   * The fields' validators take the widget given to the constructor as
   * their parent; without one, whoever builds the page deletes them.
   */
  class GroundTab : public QWidget {
      Q_OBJECT

    public:
      GroundTab(QWidget *parent = nullptr);
      virtual ~GroundTab();

      QLineEdit *p_lonLineEdit;  //!< the longitude field
      QLineEdit *p_latLineEdit;  //!< the latitude field
  };
}

#endif
