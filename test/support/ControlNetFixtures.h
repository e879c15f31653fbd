#ifndef ControlNetFixtures_h
#define ControlNetFixtures_h

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>

#include "OrvaTestSupport.h"
#include "PvlContainer.h"
#include "PvlKeyword.h"

/**
 * Network files made and read without the library: the fixture tool of
 * test/fixtures/controlnet encodes text-format messages with protoc and
 * assembles the labels; its reader decodes files through protoc or Python's
 * protobuf.
 */
namespace OrvaTest {
  inline std::string netTool() {
    return "/usr/bin/python3 " + sourceDir() + "/test/fixtures/controlnet/netfiles.py";
  }

  inline std::string shellQuoted(std::string const &text) {
    std::string out = "'";
    for (char c : text) {
      if (c == '\'') out += "'\\''";
      else out += c;
    }
    return out + "'";
  }

  //! Runs the shell command, returns its standard output; a failure is a test failure.
  inline std::string runCommand(std::string const &command) {
    FILE *pipe = ::popen(command.c_str(), "r");
    std::string out;
    if (!pipe) {
      ADD_FAILURE() << "cannot run " << command;
      return out;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
    int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << command;
    return out;
  }

  inline std::string runTool(std::string const &arguments) {
    return runCommand(netTool() + " " + arguments);
  }

  //! The encoded message by field number, as protoc shows it without a schema.
  inline std::string decodeRaw(TempDir const &dir, std::string const &bytes) {
    writeFile(dir.file("message.bin"), bytes);
    return runCommand("protoc --decode_raw < " + shellQuoted(dir.file("message.bin")));
  }

  /**
   * Writes a version-2 file from text-format messages; a point text that
   * starts with "raw:" names a file of encoded bytes used as they are.
   */
  inline void writeNetworkV2(TempDir const &dir, std::string const &out,
                             std::string const &header, std::vector<std::string> const &points,
                             std::string const &options = "") {
    std::string arguments = "v2 " + shellQuoted(out);
    writeFile(dir.file("header.txt"), header);
    arguments += " " + shellQuoted(dir.file("header.txt"));
    for (size_t i = 0; i < points.size(); i++) {
      if (points[i].rfind("raw:", 0) == 0) {
        arguments += " " + shellQuoted(points[i].substr(4));
        continue;
      }
      std::string name = dir.file("point" + std::to_string(i) + ".txt");
      writeFile(name, points[i]);
      arguments += " " + shellQuoted(name);
    }
    runTool(arguments + " " + options);
  }

  //! The messages of a version-2 file as the peer decodes them, header first.
  inline std::vector<std::string> decodeNetworkV2(std::string const &file,
                                                  std::string const &peer) {
    std::string out = runTool("read " + shellQuoted(file) + " " + peer);
    std::vector<std::string> blocks;
    size_t start = 0;
    for (size_t end; (end = out.find("%%\n", start)) != std::string::npos; start = end + 3) {
      blocks.push_back(out.substr(start, end - start));
    }
    return blocks;
  }

  //! The keywords of a container as "Name=value,value<unit>;" in order, for layout checks.
  inline std::string keywordLayout(Orva::PvlContainer const &container) {
    std::string text;
    for (int i = 0; i < container.Keywords(); i++) {
      text += container[i].Name() + "=";
      for (int v = 0; v < container[i].Size(); v++) text += (v ? "," : "") + container[i][v];
      if (!container[i].Unit().empty()) text += "<" + container[i].Unit() + ">";
      text += ";";
    }
    return text;
  }

  template <class Message>
  Message fromText(std::string const &text) {
    Message message;
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message)) << text;
    return message;
  }

  template <class Message>
  void expectSameMessage(Message const &expected, Message const &actual) {
    std::string report;
    google::protobuf::util::MessageDifferencer differencer;
    differencer.ReportDifferencesToString(&report);
    EXPECT_TRUE(differencer.Compare(expected, actual)) << report;
  }
}

#endif
