/*
 * Reads the top level of a program's XML description into one program record. The "application"
 * tag is handled in place, while every other start tag that arrives here creates a child handler,
 * which takes the reader's events until its element ends and then returns them. So this handler
 * sees only tags directly at its own level, and nested ones go to the children.
 */
#include "OrvaXMLApplication.h"

#include "iString.h"
#include "OrvaXMLGroups.h"
#include "OrvaXMLHistory.h"
#include "OrvaXMLIgnore.h"
#include "OrvaXMLMultipleValues.h"

namespace Orva {

  /**
   * Installs itself as the reader's content and error handler.
   *
   * @param reader The reader, not owned.
   * @param program The description being read, not owned.
   */
  OrvaXMLApplication::OrvaXMLApplication(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader,
                                         OrvaAmlData *program)
      : OrvaXMLHandler(reader, Root()),
        p_program(program),
        p_briefHandler(nullptr),
        p_descriptionHandler(nullptr),
        p_groupsHandler(nullptr),
        p_categoryHandler(nullptr),
        p_historyHandler(nullptr),
        p_ignoreHandler(nullptr) {
  }


  // A child deletes its own inner handlers in turn, so these calls release the whole tree. A slot
  // whose element did not occur is still null, which delete accepts.
  OrvaXMLApplication::~OrvaXMLApplication() {
    delete p_briefHandler;
    delete p_descriptionHandler;
    delete p_groupsHandler;
    delete p_categoryHandler;
    delete p_historyHandler;
    delete p_ignoreHandler;
  }


  void OrvaXMLApplication::characters(const XMLCh *const, const XMLSize_t) {
  }


  void OrvaXMLApplication::startElement(const XMLCh *const, const XMLCh *const localname,
                                        const XMLCh *const,
                                        const XERCES_CPP_NAMESPACE::Attributes &attributes) {
    std::string name = transcode(localname);
    if (name == "application") {
      // The first attribute counts whatever it is called; without attributes the name becomes
      // empty.
      p_program->name = iString::DownCase(attributeValue(attributes, 0));
    }
    else if (name == "brief") {
      // A repeated element gets a new handler on the same target, so its text is appended to what
      // is there.
      handOver(p_briefHandler, &p_program->brief);
    }
    else if (name == "description") {
      handOver(p_descriptionHandler, &p_program->description);
    }
    else if (name == "groups") {
      handOver(p_groupsHandler, &p_program->groups);
    }
    else if (name == "category") {
      handOver(p_categoryHandler, &p_program->categories);
    }
    else if (name == "history") {
      handOver(p_historyHandler, &p_program->changes);
    }
    else {
      handOver(p_ignoreHandler, name);
    }
  }


  //! The root handler stays in charge: end tags change nothing.
  void OrvaXMLApplication::endElement(const XMLCh *const, const XMLCh *const,
                                      const XMLCh *const) {
  }
}
