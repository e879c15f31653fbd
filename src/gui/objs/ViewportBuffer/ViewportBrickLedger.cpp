#include "ViewportBrickLedger.h"

#include <chrono>
#include <future>
#include <memory>

#include <QMetaObject>
#include <QObject>

#include "Brick.h"
#include "CubeDataThread.h"

namespace Orva {

  namespace {
    std::mutex ledgersMutex;
    std::map<CubeDataThread *, ViewportBrickLedger *> &ledgers() {
      static std::map<CubeDataThread *, ViewportBrickLedger *> all;
      return all;
    }
  }


  ViewportBrickLedger *ViewportBrickLedger::of(CubeDataThread *thread) {
    std::lock_guard<std::mutex> lock(ledgersMutex);
    auto found = ledgers().find(thread);
    if (found != ledgers().end()) return found->second;
    ViewportBrickLedger *ledger = new ViewportBrickLedger(thread);
    ledgers()[thread] = ledger;
    QObject::connect(thread, &QObject::destroyed, [thread, ledger] {
      std::lock_guard<std::mutex> lock(ledgersMutex);
      ledgers().erase(thread);
      delete ledger;
    });
    return ledger;
  }


  ViewportBrickLedger::ViewportBrickLedger(CubeDataThread *thread) : m_thread(thread) {
    // Direct connections: the answers are recorded on the data thread as
    // they are emitted, before any queued delivery to a receiver.
    QObject::connect(thread, &CubeDataThread::ReadReady, thread,
                     [this](void *requester, int cubeId, const Brick *brick) {
                       answered(requester, cubeId, brick);
                     }, Qt::DirectConnection);
    QObject::connect(thread, &CubeDataThread::BrickChanged, thread,
                     [this](int cubeId, const Brick *brick) { announced(cubeId, brick); },
                     Qt::DirectConnection);
  }


  //! A request of requester has gone out.
  void ViewportBrickLedger::requested(void const *requester) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Account &account = m_accounts[requester];
    if (account.orphan) {
      // A new object at the address of one that is gone: the gone one's
      // answers still come first, so the account keeps counting them.
      account.orphan = false;
    }
    account.outstanding++;
  }


  //! The requester handled its answer brick (and hands it back itself).
  void ViewportBrickLedger::received(void const *requester, const Brick *brick) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_accounts.find(requester);
    if (found == m_accounts.end()) return;
    Account &account = found->second;
    for (size_t i = 0; i < account.sent.size(); i++) {
      if (account.sent[i].second == brick) {
        account.sent.erase(account.sent.begin() + i);
        break;
      }
    }
    if (account.outstanding > 0) account.outstanding--;
    if (account.outstanding == 0 && account.sent.empty()) m_accounts.erase(found);
  }


  //! The requester is gone: its delivered and future answers are handed back here.
  void ViewportBrickLedger::abandon(void const *requester) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_accounts.find(requester);
    if (found == m_accounts.end()) return;
    Account &account = found->second;
    for (auto &sent : account.sent) {
      handBack(sent.first, sent.second);
      account.outstanding--;
    }
    account.sent.clear();
    if (account.outstanding <= 0) {
      m_accounts.erase(found);
      m_settled.notify_all();
    }
    else {
      account.orphan = true;
    }
  }


  //! Runs on the data thread as the answer is emitted.
  void ViewportBrickLedger::answered(void const *requester, int cubeId, const Brick *brick) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_accounts.find(requester);
    if (found == m_accounts.end()) return;
    Account &account = found->second;
    if (account.orphan) {
      handBack(cubeId, brick);
      if (--account.outstanding <= 0) {
        m_accounts.erase(found);
        m_settled.notify_all();
      }
    }
    else {
      account.sent.push_back(std::make_pair(cubeId, brick));
    }
  }


  void ViewportBrickLedger::addListener(void const *listener) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listeners[listener];
  }


  void ViewportBrickLedger::noticeHandled(void const *listener, const Brick *brick) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_listeners.find(listener);
    if (found == m_listeners.end()) return;
    for (size_t i = 0; i < found->second.size(); i++) {
      if (found->second[i].second == brick) {
        found->second.erase(found->second.begin() + i);
        return;
      }
    }
  }


  //! The listener is gone: the notices it had not handled are handed back.
  void ViewportBrickLedger::removeListener(void const *listener) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_listeners.find(listener);
    if (found == m_listeners.end()) return;
    for (auto &notice : found->second) handBack(notice.first, notice.second);
    m_listeners.erase(found);
  }


  //! Runs on the data thread as a change is announced.
  void ViewportBrickLedger::announced(int cubeId, const Brick *brick) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &listener : m_listeners) listener.second.push_back(std::make_pair(cubeId, brick));
  }


  void ViewportBrickLedger::handBack(int cubeId, const Brick *brick) {
    QMetaObject::invokeMethod(m_thread, "DoneWithData", Qt::QueuedConnection,
                              Q_ARG(int, cubeId), Q_ARG(const Orva::Brick *, brick));
  }


  /**
   * Waits until the answers of every gone requester have come and been
   * handed back, and the data thread has served those hand-backs; false
   * when that takes longer than the given time.
   */
  bool ViewportBrickLedger::settle(int milliseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      bool done = m_settled.wait_until(lock, deadline, [this] {
        for (auto &account : m_accounts) {
          if (account.second.orphan) return false;
        }
        return true;
      });
      if (!done) return false;
    }
    auto served = std::make_shared<std::promise<void> >();
    std::future<void> marker = served->get_future();
    QMetaObject::invokeMethod(m_thread, [served] { served->set_value(); }, Qt::QueuedConnection);
    return marker.wait_until(deadline) == std::future_status::ready;
  }
}
