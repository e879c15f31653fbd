/*
 * Splits PVL text from a stream into a flat list of PvlToken, each a key with its values, without
 * building groups or objects. Load drives the work: it peeks at the next character to choose a
 * reader, and the readers consume just what belongs to their piece. Bracketed text is first
 * collected whole and then split at its commas by ParseCommaList. Characters are checked before
 * they are consumed, so binary data ends in an error. Tokens pile up over several Load calls until
 * Clear.
 */
#include "PvlTokenizer.h"

#include <sstream>

#include "iException.h"
#include "iString.h"
#include "Message.h"

namespace Orva {

  PvlTokenizer::PvlTokenizer() {
  }

  PvlTokenizer::~PvlTokenizer() {
    Clear();
  }

  void PvlTokenizer::Clear() {
    tokens.clear();
  }

  // Gives access to the list itself, so a later Load or Clear changes what the caller sees.
  std::vector<PvlToken> &PvlTokenizer::GetTokenList() {
    return tokens;
  }

  // Reads until a key equals the terminator, ignoring case, or the stream ends, which is no error.
  // The terminator becomes the last token, and what follows it stays unread in the stream.
  void PvlTokenizer::Load(std::istream &stream, std::string const &terminator) {
    std::string upTerminator = iString::UpCase(terminator);

    while (true) {
      bool newLine = SkipWhiteSpace(stream);
      int c = stream.peek();
      ValidateCharacter(c);
      if (c == EOF) return;

      // Comments: "#" or "/*", each to the end of its line.
      bool comment = (c == '#');
      if (c == '/') {
        stream.get();
        int next = stream.peek();
        ValidateCharacter(next);
        stream.unget();
        comment = (next == '*');
      }
      if (comment) {
        PvlToken t("_COMMENT_");
        t.AddValue(ReadComment(stream));
        // A comment on the same line as a keyword with a value goes in front of that keyword: "K =
        // 1 # note" gives the comment and then K. On a line of its own, or after a token without
        // values, it keeps its place.
        if (newLine || tokens.empty() || tokens.back().ValueSize() == 0) {
          tokens.push_back(t);
        }
        else {
          tokens.insert(tokens.end() - 1, t);
        }
        continue;
      }

      std::string key = ReadToken(stream);
      PvlToken t(key);
      if (t.GetKeyUpper() == upTerminator) {
        tokens.push_back(t);
        return;
      }

      SkipWhiteSpace(stream);
      c = stream.peek();
      ValidateCharacter(c);
      if (c == EOF) {
        tokens.push_back(t);
        return;
      }
      // No equal sign follows, so the key stands alone without values. The character was only
      // peeked at and starts the next token.
      if (c != '=') {
        tokens.push_back(t);
        continue;
      }

      stream.get();
      SkipWhiteSpace(stream);
      c = stream.peek();
      ValidateCharacter(c);
      if (c == EOF) {
        tokens.push_back(t);
        return;
      }

      if (c != '(' && c != '{' && c != '"' && c != '\'') {
        t.AddValue(ReadToken(stream));
        tokens.push_back(t);
        continue;
      }

      // A bracketed or quoted value that cannot be read is a bad value of this keyword.
      try {
        if (c == '(') {
          stream.get();
          ParseCommaList(t, ReadToParen(stream));
        }
        else if (c == '{') {
          stream.get();
          ParseCommaList(t, ReadToBrace(stream));
        }
        else if (c == '"') {
          stream.get();
          t.AddValue(ReadToDoubleQuote(stream));
        }
        else {
          stream.get();
          t.AddValue(ReadToSingleQuote(stream));
        }
      }
      catch (iException &) {
        throw iException::Message(iException::ParseError, Message::KeywordValueBad(key),
                                  "PvlTokenizer", __LINE__);
      }
      tokens.push_back(t);
    }
  }

  namespace {
    // Classification in the classic "C" sense whatever the process locale is.
    bool isWhite(int c) {
      return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    bool isPrintable(int c) {
      return c >= 0x20 && c <= 0x7E;
    }
  }

  // End of stream and zero bytes are let through, the latter because they are skipped like white
  // space. Bytes above 0x7E, such as 0xE9, are refused.
  void PvlTokenizer::ValidateCharacter(int c) {
    if (c == EOF || c == 0) return;
    if (isPrintable(c) || isWhite(c)) return;
    throw iException::Message(iException::ParseError,
                              "ASCII data expected but found unprintable (binary) data",
                              "PvlTokenizer", __LINE__);
  }

  // The result tells Load whether a line end was crossed, which decides where a comment is placed.
  bool PvlTokenizer::SkipWhiteSpace(std::istream &stream) {
    bool foundNewLine = false;
    int c = stream.peek();
    ValidateCharacter(c);
    while (c != EOF && (isWhite(c) || c == 0)) {
      if (c == '\n') foundNewLine = true;
      stream.get();
      c = stream.peek();
      ValidateCharacter(c);
    }
    return foundNewLine;
  }

  /**
   * Reads characters, each checked, up to the end of the stream or the first
   * one for which stop is true; that one stays in the stream.
   */
  template <typename Stop>
  std::string PvlTokenizer::readUntil(std::istream &stream, Stop stop) {
    std::string s;
    int c = stream.peek();
    ValidateCharacter(c);
    while (c != EOF && !stop(c)) {
      s += (char) stream.get();
      c = stream.peek();
      ValidateCharacter(c);
    }
    return s;
  }

  std::string PvlTokenizer::ReadComment(std::istream &stream) {
    return readUntil(stream, [](int c) { return c == '\n' || c == '\r' || c == 0; });
  }

  // An equal sign ends a token as white space does, so "a=1" splits into a and 1 without blanks
  // around the sign.
  std::string PvlTokenizer::ReadToken(std::istream &stream) {
    return readUntil(stream, [](int c) { return isWhite(c) || c == 0 || c == '='; });
  }

  std::string PvlTokenizer::ReadToDoubleQuote(std::istream &stream) {
    return readToQuote(stream, '"');
  }

  std::string PvlTokenizer::ReadToSingleQuote(std::istream &stream) {
    return readToQuote(stream, '\'');
  }

  /**
   * Reads up to the closing quote (consumed, not kept) and joins the lines of
   * the text: a break leaves one blank when a blank stood on either side of it
   * (so a carriage return and line feed always leave one), none otherwise.
   */
  std::string PvlTokenizer::readToQuote(std::istream &stream, char quote) {
    std::string s = readUntil(stream, [quote](int c) { return c == quote; });
    // Reading stops at the quote or at the end of the stream, and only this look ahead tells the
    // two apart.
    if (stream.peek() == EOF) {
      throw iException::Message(iException::ParseError, Message::MissingDelimiter(quote, s),
                                "PvlTokenizer", __LINE__);
    }
    stream.get();

    static std::string const trimSet(" \t\n\r\f");
    std::string::size_type pos;
    // Each pass removes the first break and the white space around it, so the loop ends. "ab\ncd"
    // becomes "abcd" and "ab \n  cd" becomes "ab cd". With "\r\n" the pass for the carriage return
    // sees the line feed in rest and sets blank.
    while ((pos = s.find_first_of("\r\n")) != std::string::npos) {
      bool blank = (pos > 0 && s[pos - 1] == ' ');
      std::string front = iString::TrimTail(trimSet, s.substr(0, pos));
      std::string rest = s.substr(pos + 1);
      if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\r' || rest[0] == '\n')) blank = true;
      rest = iString::TrimHead(trimSet, rest);
      // No blank is left before a comma: "a \n,b" becomes "a,b".
      if (!rest.empty() && rest[0] == ',') blank = false;
      s = front + (blank ? " " : "") + rest;
    }
    return s;
  }

  std::string PvlTokenizer::ReadToParen(std::istream &stream) {
    return readToClose(stream, '(', ')');
  }

  std::string PvlTokenizer::ReadToBrace(std::istream &stream) {
    return readToClose(stream, '{', '}');
  }

  // Expects the opening bracket to be consumed already, hence depth 1. From "1, (2, 3))" it
  // returns "1, (2, 3)" and consumes the last bracket. Quoted text is copied with its quotes, so
  // brackets inside it do not count and ParseCommaList can still recognise it.
  std::string PvlTokenizer::readToClose(std::istream &stream, char open, char close) {
    std::string s;
    int depth = 1;
    while (true) {
      int c = stream.peek();
      ValidateCharacter(c);
      if (c == EOF) {
        throw iException::Message(iException::ParseError, Message::MissingDelimiter(close, s),
                                  "PvlTokenizer", __LINE__);
      }
      stream.get();
      if (c == '"' || c == '\'') {
        try {
          std::string quoted = readToQuote(stream, (char) c);
          s += (char) c + quoted + (char) c;
        }
        catch (iException &) {
          // Drops the inner message, so that the new one, with the text collected before the
          // quote, takes its place.
          iException::Clear();
          throw iException::Message(iException::ParseError,
                                    Message::MissingDelimiter((char) c, s),
                                    "PvlTokenizer", __LINE__);
        }
      }
      else if (c == close) {
        if (depth == 1) return s;
        s += (char) c;
        depth--;
      }
      else if (c == open) {
        s += (char) c;
        depth++;
      }
      else {
        s += (char) c;
      }
    }
  }

  // Splits the inside of a bracket at its outer commas. Quoted parts lose their quotes and nested
  // lists stay one value with their brackets: "1, (2, 3)" gives "1" and "(2, 3)".
  void PvlTokenizer::ParseCommaList(PvlToken &token, std::string const &text) {
    std::stringstream stream(text);
    std::string value;
    while (true) {
      SkipWhiteSpace(stream);
      int c = stream.peek();
      ValidateCharacter(c);
      if (c == EOF) {
        // The last value has no comma after it and is added here, so an empty text gives one empty
        // value.
        token.AddValue(value);
        return;
      }
      stream.get();
      if (c == '"' || c == '\'') {
        value += readToQuote(stream, (char) c);
      }
      else if (c == '(') {
        value += "(" + ReadToParen(stream) + ")";
      }
      else if (c == '{') {
        value += "{" + ReadToBrace(stream) + "}";
      }
      else if (c == ',') {
        token.AddValue(value);
        value.clear();
      }
      else {
        value += (char) c;
      }
    }
  }
}
