// The memory of the keywords a reader makes lives as long as the keywords,
// whichever document or thread they end up in: it is given back when the
// last of them goes, and never before.

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlKeywordAccess.h"
#include "PvlObject.h"

using namespace Orva;

namespace {

  //! A label of the given number of groups, each with keywords Name_0..Name_(n-1).
  std::string label(int groups, int keywords, std::string const &tag) {
    std::string text = "Object = Things\n";
    for (int g = 0; g < groups; g++) {
      text += "  Group = G" + std::to_string(g) + "\n";
      for (int k = 0; k < keywords; k++) {
        text += "    Name_" + std::to_string(k) + " = " + tag + std::to_string(g * 1000 + k) +
                " <m>\n";
      }
      text += "    Array = (1, 2, 3, " + tag + ")\n";
      text += "  End_Group\n";
    }
    text += "End_Object\nEnd\n";
    return text;
  }

  std::unique_ptr<Pvl> read(std::string const &text) {
    std::istringstream in(text);
    std::unique_ptr<Pvl> pvl(new Pvl());
    in >> *pvl;
    return pvl;
  }

  //! Runs f on a thread of its own, which has ended when this returns.
  template <class F>
  void onThread(F f) {
    std::thread thread(f);
    thread.join();
  }

  //! Whether a keyword is Name_k of group g as label() wrote it with tag.
  void expectKeyword(PvlKeyword const &keyword, int g, int k, std::string const &tag) {
    EXPECT_EQ(keyword.Name(), "Name_" + std::to_string(k));
    ASSERT_EQ(keyword.Size(), 1);
    EXPECT_EQ(keyword[0], tag + std::to_string(g * 1000 + k));
    EXPECT_EQ(keyword.Unit(0), "m");
  }
}


// A keyword moved out of a read document keeps its memory after the document
// and the thread that read it have gone, while other documents are read and
// freed; the memory goes with the last such keyword.
TEST(PvlKeywordMemory, ReadKeywordsOutliveTheirDocumentAndThread) {
  const long before = PvlKeywordAccess::sharedBlocks();
  std::vector<PvlKeyword> kept;
  onThread([&kept] {
    std::unique_ptr<Pvl> pvl = read(label(40, 30, "first"));
    PvlObject &things = pvl->FindObject("Things");
    kept.push_back(std::move(things.Group(3).FindKeyword("Name_7")));
    kept.push_back(std::move(things.Group(39).FindKeyword("Name_29")));
  });
  EXPECT_GT(PvlKeywordAccess::sharedBlocks(), before);

  // Memory given back too early would be handed out again here.
  for (int i = 0; i < 3; i++) {
    onThread([] {
      std::unique_ptr<Pvl> pvl = read(label(40, 30, "other"));
      EXPECT_EQ(pvl->FindObject("Things").Groups(), 40);
    });
  }
  expectKeyword(kept[0], 3, 7, "first");
  expectKeyword(kept[1], 39, 29, "first");
  EXPECT_GT(PvlKeywordAccess::sharedBlocks(), before);

  kept.clear();
  EXPECT_EQ(PvlKeywordAccess::sharedBlocks(), before);
}


// Documents read on some threads and freed on others, while the readers go on
// reading, give all their memory back.
TEST(PvlKeywordMemory, DocumentsFreedOnOtherThreads) {
  const long before = PvlKeywordAccess::sharedBlocks();
  const int threads = 4;
  const int rounds = 6;
  std::vector<std::vector<std::unique_ptr<Pvl> > > made(threads);
  std::vector<std::thread> readers;
  for (int t = 0; t < threads; t++) {
    readers.emplace_back([t, &made] {
      for (int r = 0; r < rounds; r++) {
        made[t].push_back(read(label(20, 20, "t" + std::to_string(t))));
      }
    });
  }
  for (std::thread &thread : readers) thread.join();

  // Each thread frees what its neighbour read, while it reads anew.
  std::vector<std::thread> freers;
  for (int t = 0; t < threads; t++) {
    freers.emplace_back([t, &made] {
      std::vector<std::unique_ptr<Pvl> > theirs = std::move(made[(t + 1) % threads]);
      for (int r = 0; r < rounds; r++) {
        PvlGroup &group = theirs[r]->FindObject("Things").Group(r);
        expectKeyword(group.FindKeyword("Name_5"), r, 5, "t" + std::to_string((t + 1) % threads));
        theirs[r].reset();
        std::unique_ptr<Pvl> fresh = read(label(5, 5, "fresh"));
        expectKeyword(fresh->FindObject("Things").Group(4)[4], 4, 4, "fresh");
      }
    });
  }
  for (std::thread &thread : freers) thread.join();
  EXPECT_EQ(PvlKeywordAccess::sharedBlocks(), before);
}


// References to keywords of a read group stay valid while keywords are
// added, removed and read into the group, and while the document is copied;
// the copy is whole after the original is freed.
TEST(PvlKeywordMemory, ReferencesIntoReadGroupsStayValid) {
  std::unique_ptr<Pvl> pvl = read(label(3, 10, "ref"));
  PvlGroup &group = pvl->FindObject("Things").Group(1);
  PvlKeyword &third = group.FindKeyword("Name_3");
  PvlKeyword &eighth = group.FindKeyword("Name_8");

  for (int i = 0; i < 200; i++) group.AddKeyword(PvlKeyword("Added_" + std::to_string(i), "x"));
  group.DeleteKeyword("Name_0");
  group.DeleteKeyword("Name_9");
  group.DeleteKeyword("Added_5");
  std::istringstream more("Group = More\n  Extra = 1\nEnd_Group\n");
  PvlGroup read;
  more >> read;
  group.AddKeyword(read.FindKeyword("Extra"));

  EXPECT_EQ(&group.FindKeyword("Name_3"), &third);
  EXPECT_EQ(&group.FindKeyword("Name_8"), &eighth);
  expectKeyword(third, 1, 3, "ref");
  expectKeyword(eighth, 1, 8, "ref");
  EXPECT_EQ(group.FindKeyword("Extra")[0], "1");

  third.AddValue("more", "km");
  EXPECT_EQ(group.FindKeyword("Name_3").Size(), 2);

  Pvl copy(*pvl);
  pvl.reset();
  PvlGroup &copied = copy.FindObject("Things").Group(1);
  expectKeyword(copied.FindKeyword("Name_8"), 1, 8, "ref");
  EXPECT_EQ(copied.FindKeyword("Name_3")[1], "more");
  EXPECT_EQ(copied.Keywords(), 11 + 200 - 3 + 1);
}


// Keywords larger than the pieces the shared memory hands out, and keywords
// of every size in between, read whole.
TEST(PvlKeywordMemory, KeywordsOfEverySizeRead) {
  std::string text = "Group = Sizes\n";
  std::vector<int> counts;
  for (int n = 1; n <= 300; n += 7) counts.push_back(n);
  counts.push_back(20000);
  for (int n : counts) {
    text += "  K" + std::to_string(n) + " = (";
    for (int i = 0; i < n; i++) text += (i ? ", v" : "v") + std::to_string(i);
    text += ")\n";
  }
  text += "End_Group\nEnd\n";
  std::unique_ptr<Pvl> pvl = read(text);
  PvlGroup &group = pvl->FindGroup("Sizes");
  ASSERT_EQ(group.Keywords(), static_cast<int>(counts.size()));
  for (size_t c = 0; c < counts.size(); c++) {
    PvlKeyword &keyword = group[static_cast<int>(c)];
    ASSERT_EQ(keyword.Size(), counts[c]);
    EXPECT_EQ(keyword[0], "v0");
    EXPECT_EQ(keyword[counts[c] - 1], "v" + std::to_string(counts[c] - 1));
  }
}
