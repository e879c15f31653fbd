#include "ConcurrentControlNetReader.h"

#include <algorithm>

#include <QException>
#include <QThread>
#include <QVariant>
#include <QtConcurrent>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.h"
#include "ControlNetVersioner.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "Filename.h"
#include "GlobalPoolLimit.h"
#include "iException.h"
#include "iString.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  namespace {
    /**
     * The failure of the read step as the future carries it to the reader's
     * thread: the error list of the pool thread as text (that list itself
     * stays on the pool thread and is cleared there).
     */
    class ReadFailure : public QException {
      public:
        explicit ReadFailure(QString text) : m_text(text) {}
        void raise() const override { throw *this; }
        ReadFailure *clone() const override { return new ReadFailure(*this); }
        QString text() const { return m_text; }

      private:
        QString m_text;
    };

    //! The calling thread's error list as text; the list is cleared.
    QString takeErrors() {
      QString text = QString::fromStdString(iException::Errors());
      iException::Clear();
      return text;
    }
  }

  ConcurrentControlNetReader::ConcurrentControlNetReader()
      : m_readWatcher(new QFutureWatcher<ControlNetFileV0002 *>),
        m_buildWatcher(new QFutureWatcher<QAtomicPointer<ControlNet>>),
        m_fileData(nullptr), m_reading(false) {
    connect(m_readWatcher, SIGNAL(finished()), this, SLOT(startBuildingNetwork()));
    connect(m_buildWatcher, SIGNAL(finished()), this, SLOT(networkBuilt()));
    connect(m_buildWatcher, SIGNAL(progressRangeChanged(int, int)),
            this, SIGNAL(progressRangeChanged(int, int)));
    connect(m_buildWatcher, SIGNAL(progressValueChanged(int)),
            this, SIGNAL(progressValueChanged(int)));
  }

  /**
   * Waits for a step that still runs: a read step cannot be interrupted, and
   * a cancelled step would drop what it has produced so far (the file data
   * or the partly built network) instead of handing it over for deletion.
   * What either step produced is deleted, and the pool limit of an
   * unfinished read is restored.
   */
  ConcurrentControlNetReader::~ConcurrentControlNetReader() {
    m_readWatcher->disconnect(this);
    m_buildWatcher->disconnect(this);

    // Waiting rethrows the failure a step reported; it was handled or is dropped here.
    QFuture<ControlNetFileV0002 *> readFuture = m_readWatcher->future();
    try {
      readFuture.waitForFinished();
    }
    catch (...) {
    }
    QFuture<QAtomicPointer<ControlNet>> buildFuture = m_buildWatcher->future();
    try {
      buildFuture.waitForFinished();
    }
    catch (...) {
    }

    if (m_reading) {
      // The read step's result when the build had not started yet.
      if (!m_fileData && readFuture.resultCount() > 0) {
        try {
          delete readFuture.result();
        }
        catch (...) {
        }
      }
      if (m_fileData && buildFuture.resultCount() > 0) {
        try {
          delete buildFuture.result().loadRelaxed();
        }
        catch (...) {
        }
      }
      GlobalPoolLimit::endRead();
    }
    iException::Clear();

    delete m_readWatcher;
    delete m_buildWatcher;
    delete m_fileData;
  }

  /**
   * Starts reading the network file and returns at once; the network comes
   * by networkReadFinished(), a failure by networkReadFailed().
   */
  void ConcurrentControlNetReader::read(QString filename) {
    if (m_reading) {
      throw iException::Message(iException::ProgrammerError,
                                "A control network is already being read by this reader; "
                                "cannot read [" + Filename::ToStd(filename) + "] now",
                                __FILE__, __LINE__);
    }
    m_reading = true;
    GlobalPoolLimit::beginRead();

    QFuture<ControlNetFileV0002 *> future = QtConcurrent::run(ReadNetworkFunctor(filename));
    m_readWatcher->setFuture(future);
  }

  //! Collects the read step's result and starts turning its entries into points.
  void ConcurrentControlNetReader::startBuildingNetwork() {
    try {
      m_fileData = m_readWatcher->future().result();
    }
    catch (ReadFailure const &failure) {
      fail(failure.text());
      return;
    }
    catch (...) {
      fail("Reading the control network failed");
      return;
    }

    try {
      ControlNetFileHeaderV0002 const &header = m_fileData->GetHeader();
      QString target = header.has_targetname() ?
                       QString::fromLatin1(header.targetname().c_str()) : QString();
      NetworkBuilder builder(target, QThread::currentThread());

      QFuture<QAtomicPointer<ControlNet>> future =
          QtConcurrent::mappedReduced<QAtomicPointer<ControlNet>>(
              m_fileData->GetPointEntries(), builder, &NetworkBuilder::addToNetwork,
              QtConcurrent::OrderedReduce | QtConcurrent::SequentialReduce);
      m_buildWatcher->setFuture(future);
    }
    catch (iException &) {
      fail(takeErrors());
    }
  }

  //! Completes the built network with the file's header and hands it over.
  void ConcurrentControlNetReader::networkBuilt() {
    ControlNet *network = nullptr;
    QFuture<QAtomicPointer<ControlNet>> future = m_buildWatcher->future();
    try {
      if (future.resultCount() > 0) network = future.result().loadRelaxed();
    }
    catch (...) {
      delete network;
      fail("Building the control network failed");
      return;
    }
    if (!network) network = new ControlNet;

    QVariant failure = network->property(NetworkBuilder::failureProperty());
    if (failure.isValid()) {
      delete network;
      fail(failure.toString());
      return;
    }

    try {
      ControlNetFileHeaderV0002 const &header = m_fileData->GetHeader();
      network->SetTarget(header.has_targetname() ? iString(header.targetname()) : iString(""));
      network->SetDescription(header.description());
      network->SetUserName(header.username());
      network->SetCreatedDate(header.created());
      network->SetNetworkId(header.networkid());
      network->SetModifiedDate(header.lastmodified());
    }
    catch (iException &) {
      delete network;
      fail(takeErrors());
      return;
    }

    finishRead();
    emit networkReadFinished(network);
  }

  //! Ends a failed read: what was read is deleted and the failure reported.
  void ConcurrentControlNetReader::fail(QString const &text) {
    finishRead();
    emit networkReadFailed(text);
  }

  /**
   * Ends the read's hold on the pool's limit and lets go of the file data:
   * a large network's entries take a while to free, so a pool thread frees
   * them instead of the reader's thread.
   */
  void ConcurrentControlNetReader::finishRead() {
    ControlNetFileV0002 *fileData = m_fileData;
    m_fileData = nullptr;
    GlobalPoolLimit::endRead();
    m_reading = false;
    if (fileData) QtConcurrent::run([fileData] { delete fileData; });
  }


  ConcurrentControlNetReader::NetworkBuilder::NetworkBuilder(QString targetName,
                                                            QThread *targetThread)
      : m_majorAxis(new Distance), m_minorAxis(new Distance), m_polarAxis(new Distance),
        m_targetThread(targetThread) {
    if (targetName.isEmpty()) return;
    try {
      PvlGroup radii = Projection::TargetRadii(iString(targetName).c_str());
      *m_majorAxis = Distance(radii["EquatorialRadius"][0].ToDouble(), Distance::Meters);
      *m_minorAxis = Distance(radii["EquatorialRadius"][0].ToDouble(), Distance::Meters);
      *m_polarAxis = Distance(radii["PolarRadius"][0].ToDouble(), Distance::Meters);
    }
    catch (...) {
      delete m_majorAxis;
      delete m_minorAxis;
      delete m_polarAxis;
      throw;
    }
  }

  ConcurrentControlNetReader::NetworkBuilder::NetworkBuilder(NetworkBuilder const &other)
      : m_majorAxis(new Distance(*other.m_majorAxis)),
        m_minorAxis(new Distance(*other.m_minorAxis)),
        m_polarAxis(new Distance(*other.m_polarAxis)), m_targetThread(other.m_targetThread) {}

  ConcurrentControlNetReader::NetworkBuilder::~NetworkBuilder() {
    delete m_majorAxis;
    delete m_minorAxis;
    delete m_polarAxis;
  }

  ConcurrentControlNetReader::NetworkBuilder &
  ConcurrentControlNetReader::NetworkBuilder::operator=(NetworkBuilder other) {
    swap(other);
    return *this;
  }

  void ConcurrentControlNetReader::NetworkBuilder::swap(NetworkBuilder &other) {
    std::swap(m_targetThread, other.m_targetThread);
    std::swap(*m_majorAxis, *other.m_majorAxis);
    std::swap(*m_minorAxis, *other.m_minorAxis);
    std::swap(*m_polarAxis, *other.m_polarAxis);
  }

  /**
   * The dynamic property that carries a build failure's text: on a
   * placeholder point from the map step to the reduce step, and on the
   * network from the reduce step to the reader. The steps never throw, so
   * nothing built is lost inside the thread engine.
   */
  char const *ConcurrentControlNetReader::NetworkBuilder::failureProperty() {
    return "orvaNetworkBuildFailure";
  }

  ControlPoint *ConcurrentControlNetReader::NetworkBuilder::operator()(
      ControlPointFileEntryV0002 const &entry) const {
    ControlPoint *point = nullptr;
    try {
      point = new ControlPoint(entry, *m_majorAxis, *m_minorAxis, *m_polarAxis);
    }
    catch (iException &) {
      point = new ControlPoint;
      point->setProperty(failureProperty(), takeErrors());
    }
    point->moveToThread(m_targetThread);
    for (int i = 0; i < point->GetNumMeasures(); i++) {
      point->GetMeasure(i)->moveToThread(m_targetThread);
    }
    return point;
  }

  void ConcurrentControlNetReader::NetworkBuilder::addToNetwork(
      QAtomicPointer<ControlNet> &network, ControlPoint *const &point) {
    ControlNet *net = network.loadRelaxed();
    if (!net) {
      net = new ControlNet;
      network.storeRelaxed(net);
      net->moveToThread(point->thread());
    }

    // After a failure the remaining points are only deleted.
    if (net->property(failureProperty()).isValid()) {
      delete point;
      return;
    }
    QVariant failure = point->property(failureProperty());
    if (failure.isValid()) {
      net->setProperty(failureProperty(), failure);
      delete point;
      return;
    }

    try {
      net->AddPoint(point);
    }
    catch (iException &) {
      net->setProperty(failureProperty(), takeErrors());
      // A point that entered the network belongs to it now.
      iString id = point->GetId();
      if (!net->ContainsPoint(id) || net->GetPoint(id.ToQt()) != point) delete point;
    }
  }


  ConcurrentControlNetReader::ReadNetworkFunctor::ReadNetworkFunctor(QString filename)
      : m_filename(filename) {}

  ControlNetFileV0002 *ConcurrentControlNetReader::ReadNetworkFunctor::operator()() const {
    try {
      return ControlNetVersioner::Read(Filename(Filename::ToStd(m_filename)));
    }
    catch (iException &) {
      throw ReadFailure(takeErrors());
    }
  }
}
