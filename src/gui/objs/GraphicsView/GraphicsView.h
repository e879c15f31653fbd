#ifndef GraphicsView_h
#define GraphicsView_h

#include <QGraphicsView>

namespace Orva {

  //! A graphics view that fits the scene's items into itself when first shown.
  class GraphicsView : public QGraphicsView {
      Q_OBJECT

    public:
      GraphicsView(QGraphicsScene *scene, QWidget *parent = nullptr);
      virtual ~GraphicsView();

    protected:
      void resizeEvent(QResizeEvent *event) override;
  };
}

#endif
