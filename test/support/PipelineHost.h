#ifndef PipelineHost_h
#define PipelineHost_h
// The program that the pipeline tests play: a running application whose
// parameters the pipeline reads, and a temporary folder of the test's own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OrvaTestSupport.h"
#include "Preference.h"
#include "ProcessTestCubes.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace OrvaTest {

  char const *const pipelineHostXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<application name="pipehost">
  <brief>Runs pipelines</brief>
  <description>Plays the program that owns a pipeline.</description>
  <category><item>Test</item></category>
  <groups>
    <group name="Files">
      <parameter name="FROM">
        <type>cube</type>
        <fileMode>input</fileMode>
        <brief>An input cube</brief>
        <internalDefault>None</internalDefault>
      </parameter>
      <parameter name="TO">
        <type>cube</type>
        <fileMode>output</fileMode>
        <brief>An output cube</brief>
        <internalDefault>None</internalDefault>
      </parameter>
      <parameter name="FROMLIST">
        <type>filename</type>
        <fileMode>input</fileMode>
        <brief>A list of inputs</brief>
        <internalDefault>None</internalDefault>
      </parameter>
      <parameter name="TOLIST">
        <type>filename</type>
        <brief>A list of outputs</brief>
        <internalDefault>None</internalDefault>
      </parameter>
    </group>
    <group name="Values">
      <parameter name="A">
        <type>string</type>
        <brief>A text</brief>
        <internalDefault>None</internalDefault>
      </parameter>
      <parameter name="B">
        <type>string</type>
        <brief>A text</brief>
        <internalDefault>None</internalDefault>
      </parameter>
      <parameter name="BANDS">
        <type>string</type>
        <brief>A band selection</brief>
        <internalDefault>None</internalDefault>
      </parameter>
    </group>
  </groups>
</application>
)";

  /**
   * A test with a temporary directory, the pipeline folder
   * DataDirectory/Temporary set to a name of the test's choice (restored
   * afterwards), and, once started, a running application with arguments.
   */
  class PipelineTest : public ::testing::Test {
    protected:
      TempDir dir;

      PipelineTest() {
        Orva::PvlGroup &data = Orva::Preference::Preferences().FindGroup("DataDirectory");
        m_savedFolder = data.FindKeyword("Temporary")[0];
        temporaryFolder("TEMP");
        attachedLabelsByDefault();
      }

      ~PipelineTest() override {
        m_app.reset();
        temporaryFolder(m_savedFolder);
      }

      void temporaryFolder(std::string const &folder) {
        Orva::PvlGroup &data = Orva::Preference::Preferences().FindGroup("DataDirectory");
        data.AddKeyword(Orva::PvlKeyword("Temporary", folder), Orva::PvlContainer::Replace);
      }

      //! Starts the owning program with its parameter values.
      void host(std::vector<std::string> const &args) {
        m_app.reset();
        m_app.reset(new RunningApplication(dir.path(), "pipehost", pipelineHostXml, args));
      }

    private:
      std::string m_savedFolder;
      std::unique_ptr<RunningApplication> m_app;
  };
}

#endif
