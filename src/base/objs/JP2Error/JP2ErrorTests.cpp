/*
 * Checks that text gathered directly or through the codec's callback comes out as one user error,
 * and that raising it leaves the collector empty for the next message.
 */
#include <gtest/gtest.h>

#include <string>

#include "iException.h"
#include "JP2Error.h"
#include "OrvaTestSupport.h"

using namespace Orva;
using OrvaTest::expectError;

TEST(JP2Error, RaisesWhatWasCollectedAndStartsEmptyAgain) {
  JP2Error e;
  e.put_text("Stream too ");
  e.put_text("short\n");
  JP2Error::collect("Failed to decode\n", &e);
  JP2Error::ignore("a warning", &e);
  EXPECT_EQ(OrvaTest::errorsOf([&] { e.flush(false); }),
            "**USER ERROR** Stream too short\nFailed to decode");
  EXPECT_EQ(e.text(), "");

  // add_text starts a new line only after some text; flush raises whatever its flag.
  e.add_text("first");
  e.add_text("second");
  EXPECT_EQ(e.text(), "first\nsecond");
  EXPECT_EQ(OrvaTest::errorsOf([&] { e.flush(true); }), "**USER ERROR** first\nsecond");
  // Had the earlier text survived the raise, this message would begin with "first".
  e.put_text("next");
  expectError([&] { e.flush(true); }, iException::UserError, "next");
}
