#include "JP2Error.h"

#include "iException.h"

namespace Orva {

  JP2Error::JP2Error() {
  }


  JP2Error::~JP2Error() {
  }


  //! Appends text as it comes.
  void JP2Error::put_text(const char *text) {
    if (text != nullptr) p_text += text;
  }


  //! Appends text on a new line when some text is already there.
  void JP2Error::add_text(const std::string &text) {
    if (!p_text.empty()) p_text += "\n";
    p_text += text;
  }


  /**
   * Raises the collected text as a user error, whatever end_of_message says,
   * and empties it first so that the next message starts empty. The codec
   * ends each of its messages with a newline; the last one is dropped.
   */
  void JP2Error::flush(bool) {
    std::string msg;
    msg.swap(p_text);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r')) msg.pop_back();
    throw iException::Message(iException::UserError, msg, "JP2Error", __LINE__);
  }


  void JP2Error::collect(const char *msg, void *client) {
    if (client != nullptr) static_cast<JP2Error *>(client)->put_text(msg);
  }


  void JP2Error::ignore(const char *, void *) {
  }
}
