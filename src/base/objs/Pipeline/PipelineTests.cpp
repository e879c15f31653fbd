/*
 * Exercises the pipeline in two ways: planning, where output names, parameter strings, listings
 * and errors are compared with expected text, and running, where real programs are launched and
 * the files they leave are examined. Most tests first give the host program its parameters and
 * choose the temporary folder, then set inputs and outputs, add steps, and finally prepare, list
 * or run. Inputs have to come before steps, because a step copies the pipeline's branches when it
 * is created. The fixture's helpers add steps in a standard form, and the free functions turn
 * results into plain strings, where an empty error text means success.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Filename.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pipeline.h"
#include "PipelineApplication.h"
#include "PipelineHost.h"
#include "ProcessTestCubes.h"
#include "ProgramLauncher.h"

using namespace Orva;

namespace {
  using Strings = std::vector<std::string>;

  // Copies the list into plain strings so that EXPECT_EQ can compare it with a braced list of
  // literals.
  Strings strings(std::vector<iString> const &list) {
    return Strings(list.begin(), list.end());
  }

  /**
   * Checks an output cube with numpy, independently of the library: band k
   * holds factor times the input's band bands[k] (see PipelineCubeCheck.py).
   */
  std::string numpyCheck(std::string const &cube, std::string const &factor,
                         std::string const &bands) {
    // The paths are in single quotes so that a folder with spaces stays one argument, while bands
    // is left bare so that "1 2" reaches the script as two arguments. The result is the error text
    // of the launch, empty when the check passes.
    return OrvaTest::errorsOf([&] {
      ProgramLauncher::RunSystemCommand("/usr/bin/python3 '" + OrvaTest::sourceDir() +
          "/src/base/objs/Pipeline/PipelineCubeCheck.py' '" + cube + "' " + factor + " " + bands);
    });
  }

  // The path is taken literally: a name such as $HOME/out.a.txt is not expanded here, so callers
  // must pass the real folder.
  bool exists(std::string const &path) {
    return ::access(path.c_str(), F_OK) == 0;
  }

  // Gives the pipeline's printed form, the text a user would see instead of a run.
  std::string listing(Pipeline &p) {
    std::ostringstream os;
    os << p;
    return os.str();
  }

  // Fixture whose helpers build steps of one input and one output, so that a test states just the
  // program, identifier and name modifier it cares about.
  class PipelineTests : public OrvaTest::PipelineTest {
    protected:
      //! Adds a step reading FROM and writing TO.
      PipelineApplication &step(Pipeline &p, std::string const &program, std::string const &id,
                                std::string const &modifier, std::string const &extension = "cub") {
        // The step takes its branches from the pipeline or from the step before at this moment, so
        // inputs set afterwards would not reach it. FROM is declared without virtual bands; a test
        // that needs them declares FROM again with true, which replaces this declaration.
        p.AddToPipeline(program, id);
        PipelineApplication &app = p.Application(iString(id));
        app.SetInputParameter("FROM", false);
        app.SetOutputParameter("TO", modifier, extension);
        return app;
      }

      //! The identifier of every entry, by looking each one up ("" for a pause).
      Strings entries(Pipeline &p) {
        Strings names;
        // The loop has no count to go by: it ends at the first index whose error says "out of
        // bounds", and any other error is taken as a pause. For a, pause, b it collects "a", "",
        // "b" and stops at index 3.
        for (int i = 0; ; i++) {
          try {
            names.push_back(p.Application(i).Name());
          }
          catch (iException &e) {
            std::string errors = iException::Errors();
            // Cleared before the next lookup, so that a pause's report does not linger and get
            // mixed into later errors.
            iException::Clear();
            if (errors.find("out of bounds") != std::string::npos) break;
            names.push_back("");
          }
        }
        return names;
      }

      /**
       * A step of the installed program apptest: VALUE gets the input, TRACE
       * the output, which apptest creates with the line "MODE VALUE".
       */
      PipelineApplication &traceStep(Pipeline &p, std::string const &id, std::string const &mode,
                                     std::string const &modifier) {
        // Because the trace file repeats the VALUE text it was given, a test can tell from its
        // content which file name the pipeline handed to the step.
        p.AddToPipeline("apptest", id);
        PipelineApplication &app = p.Application(iString(id));
        app.SetInputParameter("VALUE", false);
        app.SetOutputParameter("TRACE", modifier, "txt");
        app.AddConstParameter("MODE", mode);
        return app;
      }

      //! Runs the pipeline; what its children showed on standard output is dropped.
      void run(Pipeline &p) {
        // Google Test allows one capture of standard output at a time, so it has to be ended on
        // the failing path too; otherwise the next run would abort. The exception is passed on for
        // the caller to examine.
        testing::internal::CaptureStdout();
        try {
          p.Run();
        }
        catch (...) {
          testing::internal::GetCapturedStdout();
          throw;
        }
        testing::internal::GetCapturedStdout();
      }
  };
}


// Checks how the final name is chosen from the output setting, the inputs, the last step's
// modifier and extension, and the branch.
TEST_F(PipelineTests, FinalOutputNames) {
  std::string inputs = dir.file("inputs.lis");
  OrvaTest::writeFile(inputs, "/data/a.cub\n/data/b.cub\n/data/c.cub\n");
  std::string outputs = dir.file("outputs.lis");
  OrvaTest::writeFile(outputs, "/out/first.cub\nsecond.cub\n");

  // One row of the table: two functions set up the pipeline, lastBranches are added to the last
  // step, and branch (counted from 0) and modifiers are the arguments of FinalOutput.
  struct Case {
    std::string name;
    std::function<void(Pipeline &)> inputs;
    std::function<void(Pipeline &)> outputs;
    Strings lastBranches;
    int branch;
    bool modifiers;
    std::string expected;
  };
  auto oneInput = [](Pipeline &p) { p.SetInputFile(Filename("/data/in.cub")); };
  auto listInput = [&](Pipeline &p) { p.SetInputListFile(Filename(inputs)); };
  auto none = [](Pipeline &) {};
  host({"A=unused"});
  // Without an output setting the name comes from the input, with the last step's extension:
  // /data/in.cub gives ./in.lbl, and branch 1 of x and y gives ./in.y.lbl when modifiers are asked
  // for. A given name is kept as it is unless modifiers are on, when /out/final.cub becomes
  // /out/final.y.lbl. Names from an output list are used as written, even with modifiers.
  Case const cases[] = {
    {"no output", oneInput, none, {}, 0, false, "./in.lbl"},
    {"no output, modifiers, one branch", oneInput, none, {}, 0, true, "./in.lbl"},
    {"no output, modifiers, branches", oneInput, none, {"x", "y"}, 1, true, "./in.y.lbl"},
    {"one name", oneInput, [](Pipeline &p) { p.SetOutputFile(Filename("/out/final.cub")); },
     {"x", "y"}, 1, false, "/out/final.cub"},
    {"one name, modifiers", oneInput,
     [](Pipeline &p) { p.SetOutputFile(Filename("/out/final.cub")); }, {"x", "y"}, 1, true,
     "/out/final.y.lbl"},
    {"input list", listInput, none, {}, 1, false, "./b.last.lbl"},
    {"output names from the inputs", oneInput,
     [](Pipeline &p) { p.SetOutputListFile(iString("TOLIST")); }, {}, 0, false, "in.cub"},
    {"output list", listInput, [&](Pipeline &p) { p.SetOutputListFile(Filename(outputs)); },
     {}, 1, true, "second.cub"},
    // A branch of a list file enters names as the list's base name and the line number.
    {"input list, one name, modifiers", listInput,
     [](Pipeline &p) { p.SetOutputFile(Filename("/out/final.cub")); }, {}, 1, true,
     "/out/final.inputs2.lbl"},
  };
  for (Case const &c : cases) {
    Pipeline p;
    // Inputs go in before the steps, since the first step copies the original branches on
    // creation. Three list lines give it three branches, a single input gives it one unnamed
    // branch.
    c.inputs(p);
    c.outputs(p);
    step(p, "first", "first", "one");
    PipelineApplication &last = step(p, "last", "last", "last", "lbl");
    for (std::string const &b : c.lastBranches) last.AddBranch(b, PipelineApplication::ConstantStrings);
    EXPECT_EQ(c.expected, p.FinalOutput(c.branch, c.modifiers)) << c.name;
  }

  Pipeline listed;
  listed.SetInputListFile(Filename(inputs));
  listed.SetOutputListFile(Filename(outputs));
  step(listed, "only", "only", "one");
  // The input list has three lines but the output list two, so branch 2 has no name to take, and
  // this must be an error rather than a made-up name.
  OrvaTest::expectError([&] { listed.FinalOutput(2, false); }, iException::ProgrammerError,
                        "Output not set for branch [2]");

  Pipeline empty;
  // With neither inputs nor steps there is nothing to name, and the answer is an empty string, not
  // an error.
  EXPECT_EQ("", empty.FinalOutput(0, true));
}

TEST_F(PipelineTests, InputsFromParametersAndLists) {
  std::string inputs = dir.file("inputs.lis");
  OrvaTest::writeFile(inputs, "/data/a.cub\n/data/b.cub\n");
  host({"FROM=/data/in.cub+2,3", "FROMLIST=" + inputs, "A=/data/x.cub", "BANDS=4"});

  Pipeline p;
  // An iString names a parameter of the host program, whose value holds the file, whereas a
  // Filename is the file itself. Bands may be part of the value, as in +2,3 here, or come from a
  // second parameter, as BANDS does on the next line.
  p.SetInputFile(iString("FROM"));
  p.SetInputFile(iString("A"), "BANDS");
  // B was not given to the host, so this input has no band selection. Its branch is again called
  // A, which shows that branch names need not be unique.
  p.SetInputFile(iString("A"), "B");
  EXPECT_EQ((Strings{"FROM", "A", "A"}),
            strings(p.OriginalBranches()));
  // Taking the bands itself spares the pipeline a separate band step; each command then carries
  // its own input's selection, none for the third.
  step(p, "first", "first", "one").SetInputParameter("FROM", true);
  p.Prepare();
  std::vector<iString> const &commands = p.Application(iString("first")).ParamStrings();
  ASSERT_EQ(3u, commands.size());
  // All three outputs are named after the first input, in.cub, and told apart by the branch. The
  // two A branches therefore share ./in.A.cub.
  EXPECT_EQ("FROM=\"/data/in.cub+2,3\" TO=\"./in.FROM.cub\"", commands[0]);
  EXPECT_EQ("FROM=\"/data/x.cub+4\" TO=\"./in.A.cub\"", commands[1]);
  EXPECT_EQ("FROM=\"/data/x.cub\" TO=\"./in.A.cub\"", commands[2]);

  Pipeline lists;
  lists.SetInputListFile(iString("FROMLIST"));
  lists.SetInputListFile(Filename(inputs));
  // A list given by parameter names its branches by parameter and line number, one given by file
  // by its path, a space and the line number.
  EXPECT_EQ((Strings{"FROMLIST1", "FROMLIST2", inputs + " 1", inputs + " 2"}),
            strings(lists.OriginalBranches()));
  step(lists, "first", "first", "one");
  lists.Prepare();
  // Index 3 is the second line of the second list, as the two lists contribute two branches each.
  EXPECT_EQ("FROM=\"/data/b.cub\" TO=\"./b.one.cub\"",
            lists.Application(iString("first")).ParamStrings().at(3));
}

// When no step accepts virtual bands, the pipeline appends a step of its own that applies the
// selection. It is found under a reserved identifier, while its program name is layerset.
TEST_F(PipelineTests, TheBandStep) {
  host({"FROM=/data/in.cub+2"});
  Pipeline p;
  p.SetInputFile(iString("FROM"));
  step(p, "first", "first", "one");
  p.Prepare();
  EXPECT_EQ((Strings{"first", "layerset"}), entries(p));
  PipelineApplication &bands = p.Application(iString("~PIPELINE_RESERVED_FOR_BANDS~"));
  // The appended step is now the last one with output, so it writes the final ./in.cub, and the
  // user's step has moved to a temporary file in TEMP.
  EXPECT_EQ((Strings{"FROM=\"TEMP/in.one.cub+2\" TO=\"./in.cub\""}),
            strings(bands.ParamStrings()));

  // Preparing a second time must reuse the band step, not append another.
  p.Prepare();
  EXPECT_EQ((Strings{"first", "layerset"}), entries(p));

  // A program added later goes before the band step; once it takes the
  // bands, the band step goes.
  PipelineApplication &second = step(p, "second", "second", "two");
  EXPECT_EQ((Strings{"first", "second", "layerset"}), entries(p));
  // Declaring FROM again replaces the earlier declaration, so second still has a single input
  // parameter and now receives the +2 itself.
  second.SetInputParameter("FROM", true);
  p.Prepare();
  EXPECT_EQ((Strings{"first", "second"}), entries(p));
  EXPECT_EQ("FROM=\"TEMP/in.one.cub+2\" TO=\"./in.cub\"", second.ParamStrings().at(0));
}

TEST_F(PipelineTests, IdentifiersAndEnabling) {
  Pipeline p;
  p.SetInputFile(Filename("/data/in.cub"));
  step(p, "a", "a1", "m1");
  step(p, "b", "b", "m2");
  p.AddPause();
  step(p, "a", "a2", "m3");
  step(p, "c", "c", "m4");
  // Program names are listed, not identifiers: a1 and a2 both appear as "a", and the pause holds
  // index 2 as an empty string.
  EXPECT_EQ((Strings{"a", "b", "", "a", "c"}), entries(p));

  struct Failure { std::function<void()> call; std::string message; };
  // Without a second argument the program name serves as identifier, so "b" is already taken. Five
  // entries make 4 the highest index. Looking up "a" fails because identifiers are searched, and
  // those are a1 and a2.
  Failure const failures[] = {
    {[&] { p.AddToPipeline("b"); }, "The application identifier [b] is not unique. Please use "
                                    "the other AddToPipeline method providing a unique identifier"},
    {[&] { p.AddToPipeline("z", "a1"); }, "The application identifier [a1] is not unique. "
                                          "Please providing a unique identifier"},
    {[&] { p.Application(5); }, "Index [5] out of bounds"},
    {[&] { p.Application(-1); }, "Index [-1] out of bounds"},
    {[&] { p.Application(2); }, "The entry at index [2] is a pause, not an application"},
    {[&] { p.Application(iString("a")); },
     "Application identified by [a] has not been added to the pipeline"},
  };
  for (Failure const &f : failures) {
    OrvaTest::expectError(f.call, iException::ProgrammerError, f.message);
  }

  // One digit per step in pipeline order, 1 for enabled; the pause has no flag.
  auto enabled = [&] {
    std::string flags;
    for (char const *id : {"a1", "b", "a2", "c"}) {
      flags += p.Application(iString(id)).Enabled() ? "1" : "0";
    }
    return flags;
  };
  // Here the name is matched against programs, not identifiers. Of the two steps running a, the
  // later one, a2, becomes the last, so c alone is disabled.
  p.SetLastApplication("a");
  EXPECT_EQ("1110", enabled());
  // Disables what comes before b and leaves c disabled from the call above: the two limits add up
  // until EnableAllApplications.
  p.SetFirstApplication("b");
  EXPECT_EQ("0110", enabled());
  p.EnableAllApplications();
  EXPECT_EQ("1111", enabled());
  OrvaTest::expectError([&] { p.SetFirstApplication("nosuch"); }, iException::ProgrammerError,
                        "Pipeline could not find application [nosuch]");
  // A name that is not found leaves every step disabled, so a caller that catches the error must
  // enable them again before using the pipeline.
  EXPECT_EQ("0000", enabled());
  p.EnableAllApplications();
  OrvaTest::expectError([&] { p.SetLastApplication("nosuch"); }, iException::ProgrammerError,
                        "Pipeline could not find application [nosuch]");
  EXPECT_EQ("0000", enabled());
}

// Each faulty setup must be refused by Prepare, before any program is launched.
TEST_F(PipelineTests, PreparationErrors) {
  std::string noOutput = "There are no outputted files in the pipeline. At least one program "
                         "must generate an output file.";
  struct Case { std::string name; std::function<void(Pipeline &)> build; std::string message; };
  Case const cases[] = {
    {"no entries", [](Pipeline &) {}, noOutput},
    {"no output", [&](Pipeline &p) {
       p.AddToPipeline("quiet");
       p.Application(iString("quiet")).SetInputParameter("FROM", false);
     }, noOutput},
    {"all disabled", [&](Pipeline &p) {
       step(p, "a", "a", "one").SetEnabled(false);
     }, "No applications are enabled in the pipeline"},
    {"first runs once for several inputs", [&](Pipeline &p) {
       p.SetInputFile(Filename("/data/b.cub"));
       p.AddToPipeline("merge");
       PipelineApplication &merge = p.Application(iString("merge"));
       merge.SetInputParameter("FROM", PipelineApplication::AllOutputsAsList, false);
       merge.SetOutputParameter("TO", "one", "cub");
       step(p, "second", "second", "two");
       // Disabled only after second was added: second had by then taken over the single unnamed
       // branch that merge leaves. Disabled earlier, merge would have passed on its two input
       // branches and second would run once for each.
       merge.SetEnabled(false);
     }, "The program [second] can not be the first in the pipeline because it must be run "
        "multiple times with unspecified varying inputs"},
    {"same temporary twice", [&](Pipeline &p) {
       // Steps a and b share a modifier, so both plan TEMP/in.same.cub. Step c is needed to keep b
       // from being last, as the last step writes the final output and not a temporary.
       step(p, "a", "a", "same");
       step(p, "b", "b", "same");
       step(p, "c", "c", "last");
     }, "There is a conflict with the temporary file naming. The temporary file [TEMP/in.same.cub] "
        "is created twice."},
  };
  for (Case const &c : cases) {
    Pipeline p;
    // Set before build so that the steps made there find an original branch to take over.
    p.SetInputFile(Filename("/data/in.cub"));
    c.build(p);
    OrvaTest::expectError([&] { p.Prepare(); }, iException::ProgrammerError, c.message);
  }

  host({"A=/data/a.cub", "B=/data/b.cub", "BANDS=2"});
  Pipeline two;
  two.SetInputFile(iString("A"), "BANDS");
  two.SetInputFile(iString("B"), "");
  step(two, "first", "first", "one");
  // Accepting bands in the second step is not enough: with several inputs the selection has to be
  // applied by the first, which was declared without them.
  step(two, "second", "second", "two").SetInputParameter("FROM", true);
  OrvaTest::expectError([&] { two.Prepare(); }, iException::ProgrammerError,
      "If multiple original inputs were set in the pipeline, the first application must support "
      "virtual bands.");
}

TEST_F(PipelineTests, TemporariesMustNotBeInputsOrOutputs) {
  // Temporaries go to the same folder as the test's own inputs and outputs, which is what makes a
  // clash of names possible.
  temporaryFolder(dir.path());
  std::string inputs = dir.file("a.lis");
  OrvaTest::writeFile(inputs, "/data/a.cub\n/data/b.cub\n");
  struct Case { std::string name; std::function<void(Pipeline &)> build; std::string file; };
  // The first case plans x.one.cub from the final base name x and the modifier one, which is also
  // its input. In the other two the list file takes the base name of merge's output plus .lis, so
  // a.cub leads to a.lis, the input list, and final.lis leads to itself.
  Case const cases[] = {
    {"an original input", [&](Pipeline &p) {
       p.SetInputFile(Filename(dir.file("x.one.cub")));
       p.SetOutputFile(Filename(dir.file("x.cub")));
       step(p, "first", "first", "one");
       step(p, "second", "second", "two");
     }, dir.file("x.one.cub")},
    {"the input list", [&](Pipeline &p) {
       p.SetInputListFile(Filename(inputs));
       p.SetOutputFile(Filename(dir.file("a.cub")));
       p.AddToPipeline("merge");
       p.Application(iString("merge")).SetInputParameter("FROM",
           PipelineApplication::AllOutputsAsList, false);
       p.Application(iString("merge")).SetOutputParameter("TO", "m", "cub");
     }, dir.file("a.lis")},
    {"a final output", [&](Pipeline &p) {
       p.SetInputFile(Filename("/data/in.cub"));
       p.SetOutputFile(Filename(dir.file("final.lis")));
       p.AddToPipeline("merge");
       p.Application(iString("merge")).SetInputParameter("FROM",
           PipelineApplication::AllOutputsAsList, false);
       p.Application(iString("merge")).SetOutputParameter("TO", "m", "lis");
     }, dir.file("final.lis")},
  };
  for (Case const &c : cases) {
    Pipeline p;
    c.build(p);
    OrvaTest::expectError([&] { p.Prepare(); }, iException::ProgrammerError,
        "There is a conflict with the temporary file naming. The temporary file [" + c.file +
        "] is also an input or output of the pipeline.") ;
  }
}

// Checks the printed plan: commands in order, then the removal of temporaries, between banner
// lines when the pipeline has a name.
TEST_F(PipelineTests, Listing) {
  auto build = [&](Pipeline &p) {
    host({"A=/data/a.cub", "B=/data/b.cub"});
    p.SetInputFile(iString("A"), "");
    p.SetInputFile(iString("B"), "");
    step(p, "first", "first", "one");
    // A disabled step leaves no command and no file, so merge collects the outputs of first
    // directly.
    step(p, "skipped", "skipped", "skip").SetEnabled(false);
    p.AddPause();
    p.AddToPipeline("merge");
    PipelineApplication &merge = p.Application(iString("merge"));
    merge.SetInputParameter("FROMLIST", PipelineApplication::AllOutputsAsList, false);
    merge.SetOutputParameter("TO", "merged", "cub");
  };
  // Temporaries take the base name a from the final output ./a.cub and end in the branch names A
  // and B. Merge joins both branches, so it appears once, after the line that writes its list.
  std::string commands =
      "first FROM=\"/data/a.cub\" TO=\"TEMP/a.one.A.cub\"\n"
      "first FROM=\"/data/b.cub\" TO=\"TEMP/a.one.B.cub\"\n"
      "echo  TEMP/a.one.A.cub TEMP/a.one.B.cub > TEMP/a.lis\n"
      "merge FROMLIST=\"TEMP/a.lis\" TO=\"./a.cub\"\n";
  // Files are removed in the order the steps plan them, so the list file of merge comes after the
  // outputs it names.
  std::string removals = "rm TEMP/a.one.A.cub\nrm TEMP/a.one.B.cub\nrm TEMP/a.lis\n";
  std::string banner = "PIPELINE -------> pipehost <------- PIPELINE\n";

  struct Case { std::string name; bool keep; std::string expected; };
  Case const cases[] = {
    {"pipehost", false, banner + commands + removals + banner},
    {"", false, commands + removals},
    {"pipehost", true, banner + commands + banner},
  };
  for (Case const &c : cases) {
    Pipeline p(c.name);
    build(p);
    p.KeepTemporaryFiles(c.keep);
    std::string text = listing(p);
    EXPECT_EQ(c.expected, text);
    // What is listed is the same whether or not the pipeline is paused.
    EXPECT_EQ(c.expected, listing(p));
  }

  // A listing of plain names is a valid shell script.
  Pipeline p("pipehost");
  build(p);
  OrvaTest::writeFile(dir.file("listing.sh"), listing(p));
  EXPECT_EQ("", OrvaTest::errorsOf([&] {
    // With -n the shell parses the script without executing it, so the programs and cubes named
    // there need not exist.
    ProgramLauncher::RunSystemCommand("dash -n " + dir.file("listing.sh"));
  }));
}


// ------------------------------------------------------------ running

TEST_F(PipelineTests, TwoProgramsOverACube) {
  temporaryFolder(dir.path());
  std::string in = OrvaTest::writeCube(dir.file("in.cub"), 3, 2, 2, OrvaTest::where);
  std::string out = dir.file("out.cub");
  host({"FROM=" + in, "TO=" + out});

  Pipeline p("pipehost");
  p.SetInputFile(iString("FROM"));
  p.SetOutputFile(iString("TO"));
  step(p, "proctest", "double", "double").AddConstParameter("FACTOR", "2");
  step(p, "proctest", "triple", "triple").AddConstParameter("FACTOR", "3");

  // The name joins the base name of the final output, out, with the first step's modifier, double.
  std::string temporary = dir.file("out.double.cub");
  std::string banner = "PIPELINE -------> pipehost <------- PIPELINE\n";
  EXPECT_EQ(banner +
            "proctest FROM=\"" + in + "\" TO=\"" + temporary + "\" FACTOR=\"2\"\n"
            "proctest FROM=\"" + temporary + "\" TO=\"" + out + "\" FACTOR=\"3\"\n"
            "rm " + temporary + "\n" + banner, listing(p));

  run(p);
  EXPECT_FALSE(exists(temporary));
  // Factors 2 and 3 in sequence must give 6 times the input, with both bands in their old order.
  EXPECT_EQ("", numpyCheck(out, "6", "1 2"));
}

// The step itself does not accept bands, so it processes the whole cube, and the appended band
// step then copies band 3 into the final output.
TEST_F(PipelineTests, ABandSelectionThroughTheBandStep) {
  temporaryFolder(dir.path());
  std::string in = OrvaTest::writeCube(dir.file("in.cub"), 2, 2, 3, OrvaTest::where);
  std::string out = dir.file("out.cub");
  host({"FROM=" + in + "+3", "TO=" + out});

  Pipeline p;
  p.SetInputFile(iString("FROM"));
  p.SetOutputFile(iString("TO"));
  step(p, "proctest", "double", "double").AddConstParameter("FACTOR", "2");
  run(p);

  EXPECT_FALSE(exists(dir.file("out.double.cub")));
  // The output's one band must hold twice band 3 of the input.
  EXPECT_EQ("", numpyCheck(out, "2", "3"));
}

TEST_F(PipelineTests, PauseAndResume) {
  // A folder named through a variable, which the programs expand.
  temporaryFolder("$HOME");
  std::string out = dir.file("out.txt");
  // The real location of the temporary, since the file checks of this test do not expand the
  // variable.
  std::string first = OrvaTest::homeDir() + "/out.a.txt";
  Pipeline p;
  p.SetInputFile(Filename("/data/in.cub"));
  p.SetOutputFile(Filename(out));
  traceStep(p, "A", "ok", "a");
  p.AddPause();
  traceStep(p, "X", "fail", "x").SetEnabled(false);   // would fail the run if it ran
  traceStep(p, "B", "ok", "b");

  // Stops at the pause: A has written its temporary, which must survive for the next run, and the
  // final output does not exist yet.
  run(p);
  EXPECT_EQ("ok /data/in.cub\n", OrvaTest::readFile(first));
  EXPECT_FALSE(exists(out));

  // Continues after the pause with B, which receives the name with $HOME still unexpanded, and
  // then removes the temporary.
  run(p);
  EXPECT_EQ("ok $HOME/out.a.txt\n", OrvaTest::readFile(out));
  EXPECT_FALSE(exists(first));

  // Having reached the end, the pipeline starts over and halts at the pause again. The final
  // output still holds what the second run wrote.
  run(p);
  EXPECT_EQ("ok /data/in.cub\n", OrvaTest::readFile(first));
  EXPECT_EQ("ok $HOME/out.a.txt\n", OrvaTest::readFile(out));
  ::unlink(first.c_str());
}

// A failing step stops the pipeline by default. Either setting, on the whole pipeline or on that
// step alone, turns the failure into a message and lets the next step run.
TEST_F(PipelineTests, AFailingProgram) {
  temporaryFolder(dir.path());
  std::string out = dir.file("out.txt");
  std::string report = "**SYSTEM ERROR** Running Orva program [apptest] failed with return "
                       "status [1]\n**USER ERROR** Requested failure [/data/in.cub]";
  enum Setting { NoSetting, PipelineSetting, StepSetting };
  for (Setting setting : {NoSetting, PipelineSetting, StepSetting}) {
    ::unlink(out.c_str());
    Pipeline p;
    p.SetInputFile(Filename("/data/in.cub"));
    p.SetOutputFile(Filename(out));
    PipelineApplication &failing = traceStep(p, "A", "fail", "a");
    traceStep(p, "B", "ok", "b");
    if (setting == PipelineSetting) p.SetContinueOnFailure(true);
    if (setting == StepSetting) failing.SetContinueOnError(true);

    // Captured here because run() handles standard output only, and a failure that is passed over
    // is reported on standard error instead of being thrown.
    testing::internal::CaptureStderr();
    std::string errors = OrvaTest::errorsOf([&] { run(p); });
    std::string err = testing::internal::GetCapturedStderr();

    if (setting == NoSetting) {
      // Position 0 means the report has to open the error text, not just occur in it.
      EXPECT_EQ(0, errors.find("**PROGRAMMER ERROR** " + report)) << errors;
      EXPECT_FALSE(exists(out));
    }
    else {
      EXPECT_EQ("", errors);
      EXPECT_NE(std::string::npos, err.find(report + "\nContinuing ......\n")) << err;
      // B ran after the failure and was given the name planned for A's output.
      EXPECT_EQ("ok " + dir.file("out.a.txt") + "\n", OrvaTest::readFile(out));
    }
  }
}

TEST_F(PipelineTests, ListFilesHoldExactlyThePlannedNames) {
  // The space in the folder name makes sure that names reach the list file whole, one to a line,
  // and are not cut apart at blanks.
  std::string folder = dir.file("temporary files");
  ::mkdir(folder.c_str(), 0755);
  temporaryFolder(folder);
  std::string inputs = dir.file("inputs.lis");
  OrvaTest::writeFile(inputs, "/data/a.cub\n/data/b.cub\n/data/c.cub\n");
  host({"FROMLIST=" + inputs});
  // No output is set, so the final name starts with "./"; working from the test's folder puts
  // a.two.txt where the test looks for it.
  OrvaTest::WorkingDirectory cwd(dir.path());

  Pipeline p;
  p.SetInputListFile(iString("FROMLIST"));
  traceStep(p, "each", "ok", "one");
  p.AddToPipeline("apptest", "merge");
  PipelineApplication &merge = p.Application(iString("merge"));
  merge.SetInputParameter("VALUE", PipelineApplication::AllOutputsAsList, false);
  merge.SetOutputParameter("TRACE", "two", "txt");
  merge.AddConstParameter("MODE", "ok");
  p.KeepTemporaryFiles(true);
  run(p);

  std::string list = folder + "/a.two.lis";
  std::string outputs;
  for (std::string const name : {"a", "b", "c"}) {
    // For b this gives b.two.one.FROMLIST2.txt: b.two from the final name of that branch, one from
    // the step's modifier, and the branch name with its line number.
    std::string file = folder + "/" + name + ".two.one.FROMLIST" +
                       std::string(1, "123"[name[0] - 'a']) + ".txt";
    EXPECT_EQ("ok /data/" + name + ".cub\n", OrvaTest::readFile(file));
    outputs += file + "\n";
  }
  // The planned list begins with an empty line, hence the newline ahead of the first name.
  EXPECT_EQ("\n" + outputs, OrvaTest::readFile(list));
  EXPECT_EQ("ok " + list + "\n", OrvaTest::readFile(dir.file("a.two.txt")));

  // Without keeping them, the run removes the temporaries, list file included.
  p.KeepTemporaryFiles(false);
  run(p);
  EXPECT_FALSE(exists(list));
  EXPECT_FALSE(exists(folder + "/a.two.one.FROMLIST1.txt"));
  EXPECT_TRUE(exists(dir.file("a.two.txt")));
}

// Branches of a list given by file are named by its full path, slashes included. Used as they are,
// they would lead temporaries out of the folder, so file names use a short form: "inputs.lis 1"
// with its path becomes inputs1.
TEST_F(PipelineTests, TwoStepsOverAListFileKeepTheirTemporariesInTheFolder) {
  std::string folder = dir.file("temporary");
  ::mkdir(folder.c_str(), 0755);
  temporaryFolder(folder);
  ::mkdir(dir.file("lists").c_str(), 0755);
  std::string inputs = dir.file("lists/inputs.lis");
  OrvaTest::writeFile(inputs, "/data/a.cub\n/data/b.cub\n");
  host({"A=unused"});
  OrvaTest::WorkingDirectory cwd(dir.path());

  Pipeline p;
  p.SetInputListFile(Filename(inputs));
  traceStep(p, "first", "ok", "one");
  traceStep(p, "second", "ok", "two");
  // The branches keep their names: the list file and the line number.
  EXPECT_EQ((Strings{inputs + " 1", inputs + " 2"}), strings(p.OriginalBranches()));

  p.KeepTemporaryFiles(true);
  run(p);
  for (std::string const name : {"a", "b"}) {
    std::string number(1, "12"[name[0] - 'a']);
    std::string temporary = folder + "/" + name + ".two.one.inputs" + number + ".txt";
    EXPECT_EQ("ok /data/" + name + ".cub\n", OrvaTest::readFile(temporary));
    // The second step must be given exactly the temporary that the first wrote for the same
    // branch; its own output is final and lands in the working folder.
    EXPECT_EQ("ok " + temporary + "\n", OrvaTest::readFile(dir.file(name + ".two.txt")));
  }

  p.KeepTemporaryFiles(false);
  EXPECT_NE(std::string::npos,
            listing(p).find("rm " + folder + "/a.two.one.inputs1.txt\n"));
  // Writes the same temporaries as the run before and removes them at the end, leaving the final
  // outputs in place.
  run(p);
  EXPECT_FALSE(exists(folder + "/b.two.one.inputs2.txt"));
  EXPECT_TRUE(exists(dir.file("b.two.txt")));
}
