/*
 * Builds small pipelines, declares the parameters of their steps, lets Prepare() work out the
 * texts, and compares command texts, branch names, output names and error messages with exact
 * strings. The fixture supplies the host parameters and shared helpers for inputs and steps, and a
 * friend class reaches the branch flags, which have no public setter. Declarations have to be
 * complete before Prepare(), since the texts are worked out from them there; one test calls
 * BuildParamString() directly instead. The expected strings fix blanks, quotes and parameter
 * order, so a change in any of these shows up here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Filename.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "PipelineHost.h"
#include "Pipeline.h"
#include "PipelineApplication.h"

using namespace Orva;

namespace Orva {
  //! Sets a branch's enabled flag, which only the pipeline's own code changes.
  class PipelineApplicationTestAccess {
    public:
      // The index must not be negative. On a step with no flags yet, disabling branch 1 gives
      // {true, false}, so the lower branch stays enabled.
      static void setBranchEnabled(PipelineApplication &app, int branch, bool enabled) {
        if (static_cast<int>(app.p_enableBranch.size()) <= branch) {
          app.p_enableBranch.resize(branch + 1, true);
        }
        app.p_enableBranch[branch] = enabled;
      }
  };
}

namespace {
  using Strings = std::vector<std::string>;

  // Copies the list into plain std::string values, so that both sides of an EXPECT_EQ have the
  // same type.
  Strings strings(std::vector<iString> const &list) {
    return Strings(list.begin(), list.end());
  }

  /**
   * Pipelines over the inputs /data/a.cub and /data/b.cub, given as the
   * values of the host's parameters A and B (so their branches are named A
   * and B), or over the one input /data/in.cub.
   */
  class PipelineApplicationTest : public OrvaTest::PipelineTest {
    protected:
      // GoogleTest constructs the fixture anew for each test, so these host parameters are in
      // place before the body starts, and a test that sets others does not affect the next one.
      PipelineApplicationTest() {
        host({"A=/data/a.cub", "B=/data/b.cub"});
      }

      //! A step reading FROM and writing TO with the modifier and extension.
      PipelineApplication &step(Pipeline &p, std::string const &name, std::string const &modifier,
                                std::string const &extension = "cub") {
        // The step has to exist before it can be looked up by name. Callers keep the returned
        // reference while adding more steps, so the pipeline must not move its steps in memory.
        p.AddToPipeline(name);
        PipelineApplication &app = p.Application(iString(name));
        app.SetInputParameter("FROM", false);
        app.SetOutputParameter("TO", modifier, extension);
        return app;
      }

      // A and B are names of host parameters, not files. Their order matters: the first input
      // supplies the base name, so even the output for B is called TEMP/a.one.B.cub.
      void twoInputs(Pipeline &p) {
        p.SetInputFile(iString("A"), "");
        p.SetInputFile(iString("B"), "");
      }

      void oneInput(Pipeline &p) {
        p.SetInputFile(Filename("/data/in.cub"));
      }
  };
}


TEST_F(PipelineApplicationTest, BranchNames) {
  struct Case { Strings inputs; Strings modifiers; Strings branches; };
  // With one input the modifier alone names the branch; with several, the name is input.modifier.
  // The inputs are walked in alternating direction per modifier: x gives A.x, B.x, then y gives
  // B.y, A.y, then z gives A.z, B.z. The order is part of the contract, because parameters and
  // outputs are matched to branches by index.
  Case const cases[] = {
    {{"A"}, {"x", "y"}, {"x", "y"}},
    {{"A", "B"}, {"x"}, {"A.x", "B.x"}},
    {{"A", "B"}, {"x", "y"}, {"A.x", "B.x", "B.y", "A.y"}},
    {{"A", "B"}, {"x", "y", "z"}, {"A.x", "B.x", "B.y", "A.y", "A.z", "B.z"}},
  };
  for (Case const &c : cases) {
    // AddBranch adds to the branches already declared, so every case needs its own pipeline.
    Pipeline p;
    for (std::string const &input : c.inputs) p.SetInputFile(iString(input), "");
    p.AddToPipeline("split");
    PipelineApplication &app = p.Application(iString("split"));
    for (std::string const &modifier : c.modifiers) {
      app.AddBranch(modifier, PipelineApplication::ConstantStrings);
    }
    EXPECT_EQ(c.branches, strings(app.OutputBranches()));

    // A later step starts with the branches that leave this one.
    p.AddToPipeline("next");
    EXPECT_EQ(c.branches, strings(p.Application(iString("next")).InputBranches()));
  }
}

TEST_F(PipelineApplicationTest, BranchErrors) {
  Pipeline p;
  oneInput(p);
  PipelineApplication &app = step(p, "first", "one");
  OrvaTest::expectError([&] { app.AddBranch("", PipelineApplication::ConstantStrings); },
                        iException::ProgrammerError, "Can not add empty branch to pipeline");
  // The overload with a leading branch name looks that name up at once, so the error comes from
  // the declaration itself and not from Prepare().
  OrvaTest::expectError([&] { app.SetOutputParameter("nosuch", "TO", "m", "cub"); },
      iException::ProgrammerError,
      "Branch [nosuch] does not exist in the pipeline application [first]");
  OrvaTest::expectError([&] { app.AddConstParameter("nosuch", "V", "1"); },
      iException::ProgrammerError,
      "Branch [nosuch] does not exist in the pipeline application [first]");

  // A pipeline without inputs gives its first step no branch to split.
  Pipeline empty;
  // New branch names are formed from the incoming ones, so a step with none coming in has nothing
  // to split and must report an error.
  empty.AddToPipeline("lonely");
  OrvaTest::expectError([&] {
    empty.Application(iString("lonely")).AddBranch("x", PipelineApplication::ConstantStrings);
  }, iException::ProgrammerError,
     "Can not add branch [x] to the pipeline application [lonely], which has no input branches");
}

TEST_F(PipelineApplicationTest, TwoStepsOverOneInput) {
  Pipeline p;
  oneInput(p);
  // The output file gives the last step its full path and the earlier steps their base name, hence
  // TEMP/final.one.cub.
  p.SetOutputFile(Filename("/out/final.cub"));
  PipelineApplication &first = step(p, "first", "one");
  first.AddConstParameter("TEXT", "a b \"q\"");
  PipelineApplication &second = step(p, "second", "two");
  // Resolves to the output of the step before, not to this step's own, so PREVIOUS ends up with
  // the same file as FROM.
  second.AddParameter("PREVIOUS", PipelineApplication::LatestOutput);
  p.Prepare();

  // The value a b "q" has each inner quote tripled and is then wrapped in quotes, so the text ends
  // in four quotes: three for the inner one and one that closes the value.
  EXPECT_EQ((Strings{"FROM=\"/data/in.cub\" TO=\"TEMP/final.one.cub\" "
                     "TEXT=\"a b \"\"\"q\"\"\"\""}), strings(first.ParamStrings()));
  EXPECT_EQ((Strings{"FROM=\"TEMP/final.one.cub\" TO=\"/out/final.cub\" "
                     "PREVIOUS=\"TEMP/final.one.cub\""}), strings(second.ParamStrings()));
  // An intermediate output counts as temporary, while the final output must not, or the user's
  // result would be listed among the files to discard.
  EXPECT_EQ((Strings{"TEMP/final.one.cub"}), strings(first.TemporaryFiles()));
  EXPECT_EQ(Strings{}, strings(second.TemporaryFiles()));
  EXPECT_FALSE(first.LastApplicationWithOutput());
  EXPECT_TRUE(second.LastApplicationWithOutput());
  // Passing true skips the step asked and answers with the output before it; false starts with its
  // own output.
  EXPECT_EQ("TEMP/final.one.cub", second.GetRealLastOutput(true));
  EXPECT_EQ("/out/final.cub", second.GetRealLastOutput(false));
}

TEST_F(PipelineApplicationTest, ADisabledStepIsLookedPast) {
  Pipeline p;
  oneInput(p);
  PipelineApplication &first = step(p, "first", "one");
  first.AddBranch("x", PipelineApplication::ConstantStrings);
  PipelineApplication &middle = step(p, "middle", "two", "lbl");
  PipelineApplication &last = step(p, "last", "three");
  // The flag is set before Prepare(), which builds nothing for a disabled step.
  middle.SetEnabled(false);
  p.Prepare();

  EXPECT_EQ(Strings{}, strings(middle.ParamStrings()));
  EXPECT_EQ(Strings{}, strings(middle.TemporaryFiles()));
  EXPECT_EQ(&first, last.Previous());
  EXPECT_EQ(&last, first.Next());
  // A disabled step passes on the branches and outputs of the step before it. Its own modifier
  // "two" and extension "lbl" therefore appear in no name, and the last step reads TEMP/in.one.cub
  // directly.
  EXPECT_EQ((Strings{"x"}), strings(middle.OutputBranches()));
  EXPECT_EQ(strings(first.GetOutputs()), strings(middle.GetOutputs()));
  EXPECT_EQ((Strings{"FROM=\"TEMP/in.one.cub\" TO=\"./in.cub\""}), strings(last.ParamStrings()));
}

TEST_F(PipelineApplicationTest, ASplitIntoBranchesWithAnOutputEach) {
  Pipeline p;
  oneInput(p);
  p.SetOutputFile(Filename("/out/final.cub"));
  p.AddToPipeline("split");
  PipelineApplication &split = p.Application(iString("split"));
  split.SetInputParameter("FROM", false);
  split.AddBranch("x", PipelineApplication::ConstantStrings);
  split.AddBranch("y", PipelineApplication::ConstantStrings);
  // One output parameter per branch means one run that writes all the files, so both TOX and TOY
  // land in a single command text rather than one text per branch.
  split.SetOutputParameter("x", "TOX", "split", "cub");
  split.SetOutputParameter("y", "TOY", "split", "cub");
  // A constant tied to branch y does not appear in the shared command text expected below.
  split.AddConstParameter("y", "ONLYY", "1");
  PipelineApplication &after = step(p, "after", "two");
  p.Prepare();

  // A temporary name is base, modifier, branch and extension joined by dots: final, split, x and
  // cub.
  EXPECT_EQ((Strings{"FROM=\"/data/in.cub\" TOX=\"TEMP/final.split.x.cub\" "
                     "TOY=\"TEMP/final.split.y.cub\""}), strings(split.ParamStrings()));
  EXPECT_EQ((Strings{"TEMP/final.split.x.cub", "TEMP/final.split.y.cub"}),
            strings(split.GetOutputs()));
  // Several final outputs are named after their branches.
  EXPECT_EQ((Strings{"FROM=\"TEMP/final.split.x.cub\" TO=\"/out/final.x.cub\"",
                     "FROM=\"TEMP/final.split.y.cub\" TO=\"/out/final.y.cub\""}),
            strings(after.ParamStrings()));
}

TEST_F(PipelineApplicationTest, SplitOutputErrors) {
  struct Case { Strings branches; Strings outputs; std::string message; };
  // In the first case the number of outputs equals the number of branches, so a check by count
  // alone would pass. There x is doubled and y is missing, and the doubled branch is the one
  // reported.
  Case const cases[] = {
    {{"x", "y"}, {"x", "x"},
     "Application [split] in the pipeline branches with an output parameter for each branch, "
     "but branch [x] has multiple output files specified."},
    {{"x", "y", "z"}, {"x", "y"},
     "Application [split] in the pipeline branches with an output parameter for each branch, "
     "but branch [z] has no output files specified."},
  };
  for (Case const &c : cases) {
    Pipeline p;
    oneInput(p);
    p.AddToPipeline("split");
    PipelineApplication &split = p.Application(iString("split"));
    split.SetInputParameter("FROM", false);
    for (std::string const &b : c.branches) split.AddBranch(b, PipelineApplication::ConstantStrings);
    for (std::string const &b : c.outputs) split.SetOutputParameter(b, "TO" + b, "s", "cub");
    // The declarations themselves are accepted; the mismatch is found when Prepare() compares
    // outputs with branches.
    OrvaTest::expectError([&] { p.Prepare(); }, iException::ProgrammerError, c.message);
  }
}

TEST_F(PipelineApplicationTest, BranchesMergeIntoAListAndOneRun) {
  Pipeline p;
  twoInputs(p);
  PipelineApplication &first = step(p, "first", "one");
  p.AddToPipeline("merge");
  PipelineApplication &merge = p.Application(iString("merge"));
  // As the input parameter, AllOutputsAsList joins the incoming branches into one, which is why
  // merge has a single output branch and a single run.
  merge.SetInputParameter("FROMLIST", PipelineApplication::AllOutputsAsList, false);
  merge.SetOutputParameter("TO", "merged", "cub");
  EXPECT_EQ((Strings{""}), strings(merge.OutputBranches()));
  p.Prepare();

  EXPECT_EQ((Strings{"FROM=\"/data/a.cub\" TO=\"TEMP/a.one.A.cub\"",
                     "FROM=\"/data/b.cub\" TO=\"TEMP/a.one.B.cub\""}),
            strings(first.ParamStrings()));
  // The directive comes before the command that names the list, so the list can be written first.
  // Two blanks separate the list's name from its first file, and the comparison is exact.
  EXPECT_EQ((Strings{">>LIST TEMP/a.lis  TEMP/a.one.A.cub TEMP/a.one.B.cub",
                     "FROMLIST=\"TEMP/a.lis\" TO=\"./a.cub\""}), strings(merge.ParamStrings()));
  EXPECT_EQ((Strings{"TEMP/a.lis"}), strings(merge.TemporaryFiles()));
}

TEST_F(PipelineApplicationTest, AListThatKeepsTheBranches) {
  Pipeline p;
  twoInputs(p);
  step(p, "first", "one");
  p.AddToPipeline("each");
  PipelineApplication &each = p.Application(iString("each"));
  each.SetInputParameter("FROM", false);
  // Given to an ordinary parameter, the same value does not join the branches; that depends on the
  // input parameter, here still FROM. Both runs share one list, named after the first branch.
  each.AddParameter("ALL", PipelineApplication::AllOutputsAsList);
  each.SetOutputParameter("TO", "each", "cub");
  p.AddToPipeline("listed");
  PipelineApplication &listed = p.Application(iString("listed"));
  // This step declares no output, so the one before it still counts as the last with output and
  // writes ./a.A.cub and ./a.B.cub.
  listed.SetInputParameter("FROMLIST", PipelineApplication::AllOutputsAsListKeepBranches, false);
  EXPECT_EQ((Strings{"A", "B"}), strings(listed.OutputBranches()));
  p.Prepare();

  // One directive, then a run per branch, each naming the list.
  EXPECT_EQ((Strings{">>LIST TEMP/a.A.lis  TEMP/a.one.A.cub TEMP/a.one.B.cub",
                     "FROM=\"TEMP/a.one.A.cub\" TO=\"./a.A.cub\" ALL=\"TEMP/a.A.lis\"",
                     "FROM=\"TEMP/a.one.B.cub\" TO=\"./a.B.cub\" ALL=\"TEMP/a.A.lis\""}),
            strings(each.ParamStrings()));
}

TEST_F(PipelineApplicationTest, ADisabledBranchGetsAPlaceholder) {
  Pipeline p;
  twoInputs(p);
  PipelineApplication &first = step(p, "first", "one");
  PipelineApplication &second = step(p, "second", "two");
  PipelineApplicationTestAccess::setBranchEnabled(first, 0, false);
  p.Prepare();

  // The placeholder is built from the step's name and the branch index. It holds slot 0, so that
  // B's output stays at index 1 and later steps still match branches by index.
  EXPECT_EQ((Strings{"first.0.blank", "TEMP/a.one.B.cub"}), strings(first.GetOutputs()));
  EXPECT_EQ((Strings{"FROM=\"/data/b.cub\" TO=\"TEMP/a.one.B.cub\""}),
            strings(first.ParamStrings()));
  // The next step reads the original input for the branch never made.
  EXPECT_EQ((Strings{"FROM=\"/data/a.cub\" TO=\"./a.A.cub\"",
                     "FROM=\"TEMP/a.one.B.cub\" TO=\"./a.B.cub\""}),
            strings(second.ParamStrings()));
}

TEST_F(PipelineApplicationTest, ABranchDisabledWhereItSplitsHasNoInputLater) {
  Pipeline p;
  oneInput(p);
  p.AddToPipeline("split");
  PipelineApplication &split = p.Application(iString("split"));
  split.SetInputParameter("FROM", false);
  split.AddBranch("x", PipelineApplication::ConstantStrings);
  split.AddBranch("y", PipelineApplication::ConstantStrings);
  split.SetOutputParameter("TO", "s", "cub");
  step(p, "after", "two");
  // Index 1 is branch y. Unlike a branch that began as a pipeline input, y starts at this split,
  // so there is no original file of its own to fall back on and Prepare() has to fail.
  PipelineApplicationTestAccess::setBranchEnabled(split, 1, false);
  OrvaTest::expectError([&] { p.Prepare(); }, iException::ProgrammerError,
                        "Application branches but branch is disabled");
}

TEST_F(PipelineApplicationTest, AStepWithoutModifierRecordsNoOutputs) {
  Pipeline p;
  oneInput(p);
  step(p, "first", "one");
  PipelineApplication &quiet = step(p, "quiet", "");
  PipelineApplication &last = step(p, "last", "three");
  p.Prepare();

  // The step still gets an output name in its command, but does not record it. The step after it
  // therefore reads TEMP/in.one.cub, the last output that was recorded.
  EXPECT_EQ((Strings{"FROM=\"TEMP/in.one.cub\" TO=\"TEMP/in.cub\""}),
            strings(quiet.ParamStrings()));
  EXPECT_EQ(Strings{}, strings(quiet.TemporaryFiles()));
  EXPECT_EQ((Strings{"FROM=\"TEMP/in.one.cub\" TO=\"./in.cub\""}), strings(last.ParamStrings()));
}

TEST_F(PipelineApplicationTest, ParametersFromTheRunningProgramAndConstants) {
  // Replaces the fixture's host parameters: A now has a value with a blank in it and B has none,
  // so the parameters taken from B are left out of the command.
  host({"A=hello there"});
  Pipeline p;
  oneInput(p);
  PipelineApplication &app = step(p, "first", "one");
  app.AddParameter("A", "GREETING");
  app.AddParameter("B", "MISSING");
  app.AddParameter("nosuch", "B", "MISSING");   // the branch is looked up only when entered
  app.AddConstParameter("V", "1");
  app.AddConstParameter("W", "2");
  // Repeating a name for the same branches replaces the value in place, so V="3" keeps its
  // position ahead of W.
  app.AddConstParameter("V", "3");
  // Tying V to one branch makes an entry separate from the one for every branch, so V appears
  // twice in the command, with 3 and then 4.
  app.AddConstParameter("", "V", "4");
  // Declaring the input again replaces the earlier declaration; FROM still appears once, and
  // first.
  app.SetInputParameter("FROM", false);
  p.Prepare();
  EXPECT_EQ((Strings{"FROM=\"/data/in.cub\" TO=\"./in.cub\" GREETING=\"hello there\" V=\"3\" "
                     "W=\"2\" V=\"4\""}), strings(app.ParamStrings()));

  // A was entered, so here the branch name is looked up and the unknown one is refused.
  OrvaTest::expectError([&] { app.AddParameter("nosuch", "A", "GREETING"); },
      iException::ProgrammerError,
      "Branch [nosuch] does not exist in the pipeline application [first]");
}

TEST_F(PipelineApplicationTest, InputErrors) {
  struct Case { bool named; bool latest; std::string message; };
  // The first two cases declare no input parameter, and the message names the branch when there
  // are named ones. The third has a valid input, but a first step has no output before it that
  // LatestOutput could stand for.
  Case const cases[] = {
    {false, false, "Application [first] in the pipeline does not have an input"},
    {true, false, "Application [first] in the pipeline does not have an input for branch [A]"},
    {false, true, "Application [first] in the pipeline has no earlier output to use as its "
                  "latest output"},
  };
  for (Case const &c : cases) {
    Pipeline p;
    if (c.named) twoInputs(p);
    else oneInput(p);
    p.AddToPipeline("first");
    PipelineApplication &app = p.Application(iString("first"));
    app.SetOutputParameter("TO", "one", "cub");
    if (c.latest) {
      app.SetInputParameter("FROM", false);
      app.AddParameter("PREVIOUS", PipelineApplication::LatestOutput);
    }
    OrvaTest::expectError([&] { p.Prepare(); }, iException::ProgrammerError, c.message);
  }
}

TEST_F(PipelineApplicationTest, AnEmptyInputIsAProblemWithTheInputs) {
  std::string list = dir.file("inputs.lis");
  // The list holds a line end and no file name. FROM is declared, so the failure lies in the input
  // file worked out for it, not in a missing declaration.
  OrvaTest::writeFile(list, "\n");
  Pipeline p;
  p.SetInputListFile(Filename(list));
  step(p, "first", "one");
  OrvaTest::expectError([&] { p.Prepare(); }, iException::ProgrammerError,
      "There was a problem with calculating the inputs for program [first]. Please verify your "
      "program is not setting outputs for branches that don't have input.");
}

TEST_F(PipelineApplicationTest, VirtualBandsGoIntoTheInputName) {
  struct Case { std::vector<iString> bands; Strings commands; };
  // A single selection applies to all branches, so both names get +2,3. With two, each goes to the
  // branch at its own index: B gets +4 and A's name stays bare.
  Case const cases[] = {
    {{"2,3"}, {"FROM=\"/data/a.cub+2,3\" TO=\"./a.A.cub\"", "FROM=\"/data/b.cub+2,3\" TO=\"./a.B.cub\""}},
    {{"", "4"}, {"FROM=\"/data/a.cub\" TO=\"./a.A.cub\"", "FROM=\"/data/b.cub+4\" TO=\"./a.B.cub\""}},
    {{}, {"FROM=\"/data/a.cub\" TO=\"./a.A.cub\"", "FROM=\"/data/b.cub\" TO=\"./a.B.cub\""}},
  };
  for (Case const &c : cases) {
    Pipeline p;
    twoInputs(p);
    PipelineApplication &app = step(p, "first", "one");
    // The step() helper declares FROM without virtual band support, yet bands handed to the step
    // directly are still appended, so this flag does not filter them at this level.
    app.SetVirtualBands(c.bands);
    app.BuildParamString();
    EXPECT_EQ(c.commands, strings(app.ParamStrings()));
  }
}
