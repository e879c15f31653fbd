#include "ProcessImportVicar.h"

#include <climits>
#include <fstream>
#include <sstream>

#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlKeyword.h"

namespace Orva {

  namespace {
    iException &ioError(const std::string &msg, int line) {
      return iException::Message(iException::IoError, msg, "ProcessImportVicar", line);
    }

    //! The first value of a label keyword as an integer.
    long long integerOf(Pvl &label, const char *name) {
      return label[name][0].ToInteger();
    }

    //! a * b + c in 64 bits; false when it does not fit.
    bool mulAdd(long long a, long long b, long long c, long long &result) {
      long long product;
      if (__builtin_mul_overflow(a, b, &product)) return false;
      return !__builtin_add_overflow(product, c, &result);
    }

    /**
     * The end of the quoted text that opens at text[open]: one past its
     * closing quote, or npos when it does not close. Inside single quotes a
     * doubled apostrophe stands for one apostrophe and does not close the text.
     */
    size_t quotedEnd(const std::string &text, size_t open) {
      const char quote = text[open];
      for (size_t i = open + 1; i < text.size(); i++) {
        if (text[i] != quote) continue;
        if (quote == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
          i++;
          continue;
        }
        return i + 1;
      }
      return std::string::npos;
    }

    /**
     * A closed quoted label value as PVL reads it: a single-quoted value
     * holding doubled apostrophes becomes the value with single apostrophes,
     * in double quotes (PVL has no doubled form). A value that also holds a
     * double quote has no PVL form and stays as written.
     */
    std::string quotedValue(const std::string &quoted) {
      std::string inner = quoted.substr(1, quoted.size() - 2);
      if (quoted[0] != '\'' || inner.find('\'') == std::string::npos ||
          inner.find('"') != std::string::npos) {
        return quoted;
      }
      std::string value;
      for (size_t i = 0; i < inner.size(); i++) {
        value += inner[i];
        if (inner[i] == '\'') i++;
      }
      return "\"" + value + "\"";
    }

    //! Parses label text as PVL.
    Pvl parse(const std::string &text) {
      Pvl pvl;
      std::istringstream in(text);
      in >> pvl;
      return pvl;
    }
  }


  /**
   * Reads the VICAR labels of a file into vicarLab (replacing what it held)
   * and describes the file's pixels to the import. A file that cannot be
   * opened is a user error; any other failure while the labels are read and
   * the settings made ends as the user error that the file does not appear
   * to be a VICAR file, with the cause kept beneath it.
   */
  void ProcessImportVicar::SetVicarFile(const std::string &vicarFile, Pvl &vicarLab) {
    std::string path = Filename(vicarFile).Expanded();
    std::ifstream in(path.c_str(), std::ios::in | std::ios::binary);
    if (!in.is_open()) {
      throw iException::Message(iException::UserError,
                                "Cannot open vicar file [" + vicarFile + "]",
                                "ProcessImportVicar", __LINE__);
    }

    try {
      // The terminator goes on a line of its own: a label whose last item is not
      // followed by a blank would otherwise read "End" as part of that item.
      vicarLab = parse(ExtractPvlLabel(0, in) + "\nEnd\n");

      long long lblsize = integerOf(vicarLab, "LBLSIZE");
      long long recsize = integerOf(vicarLab, "RECSIZE");
      long long nlb = integerOf(vicarLab, "NLB");
      if (recsize < 0 || nlb < 0) {
        throw ioError("Invalid binary header [NLB=" + iString(nlb) + ", RECSIZE=" +
                      iString(recsize) + "]", __LINE__);
      }
      // Binary header records come once, right after the label.
      long long header = 0;
      if (!mulAdd(nlb, recsize, lblsize, header) || header > INT_MAX) {
        throw ioError("The label and binary header [LBLSIZE=" + iString(lblsize) + ", NLB=" +
                      iString(nlb) + ", RECSIZE=" + iString(recsize) +
                      "] are too large", __LINE__);
      }
      SetFileHeaderBytes((int) header);
      SetDataHeaderBytes(0);
      SetDataPrefixBytes(vicarLab["NBB"][0].ToInteger());
      SetDataSuffixBytes(0);
      int ns = vicarLab["NS"][0].ToInteger();
      int nl = vicarLab["NL"][0].ToInteger();
      int nb = vicarLab["NB"][0].ToInteger();
      SetDimensions(ns, nl, nb);

      std::string format = vicarLab["FORMAT"][0];
      if (format == "BYTE") SetPixelType(UnsignedByte);
      else if (format == "HALF") SetPixelType(SignedWord);
      else if (format == "REAL") SetPixelType(Real);
      else throw ioError("Unsupported pixel type [FORMAT=" + format + "]", __LINE__);

      std::string intfmt = vicarLab["INTFMT"][0];
      SetByteOrder(intfmt == "LOW" ? Lsb : Msb);

      std::string org = vicarLab["ORG"][0];
      if (org == "BSQ") SetOrganization(BSQ);
      else if (org == "BIL") SetOrganization(BIL);
      else if (org == "BIP") SetOrganization(BIP);
      else throw ioError("Unsupported file organization [" + org + "]", __LINE__);

      if (vicarLab.HasKeyword("EOL") && vicarLab["EOL"][0].ToInteger() == 1) {
        // The end-of-file label follows the image data: one record per line
        // of each band, or for pixel-interleaved data one record per pixel
        // (the bands of one sample of one line).
        long long records = 0;
        long long offset = 0;
        long long perLine = (org == "BIP") ? ns : nb;
        if (!mulAdd(nl, perLine, nlb, records) || !mulAdd(records, recsize, lblsize, offset)) {
          offset = -1;
        }
        std::ifstream again(path.c_str(), std::ios::in | std::ios::binary);
        if (!again.is_open()) {
          throw ioError("Cannot open vicar file [" + vicarFile + "]", __LINE__);
        }
        Pvl eol = parse(ExtractPvlLabel(offset, again));
        for (int k = 0; k < eol.Keywords(); k++) {
          vicarLab.AddKeyword(eol[k], PvlContainer::Append);
        }
      }
    }
    catch (iException &) {
      throw iException::Message(iException::UserError,
                                "Input file [" + vicarFile +
                                "] does not appear to be a vicar file",
                                "ProcessImportVicar", __LINE__);
    }

    SetInputFile(vicarFile);
  }


  /**
   * The VICAR label that starts at byte startPos of the open file, as PVL
   * text: one KEY=value item per line (blanks outside quotes become line
   * ends; single and double quotes are tracked apart, and a doubled
   * apostrophe inside single quotes is one apostrophe of the value). The label's length
   * comes from its leading "LBLSIZE=" value and must lie inside the file; its
   * text ends at the first zero byte. The stream is closed before returning.
   */
  std::string ProcessImportVicar::ExtractPvlLabel(const long long startPos,
                                                  std::ifstream &vicarFile) const {
    struct Closer {
      std::ifstream &file;
      ~Closer() {
        file.close();
      }
    } closer{vicarFile};

    vicarFile.seekg(0, std::ios::end);
    long long size = (long long) vicarFile.tellg();
    if (!vicarFile || startPos < 0 || startPos >= size) {
      throw ioError("The label offset [" + iString(startPos) + "] lies outside the file of [" +
                    iString(size) + "] bytes", __LINE__);
    }

    // Skip "LBLSIZE=" and read the length up to the next blank.
    vicarFile.seekg(startPos, std::ios::beg);
    vicarFile.ignore(8);
    std::string digits;
    char c;
    while ((int) digits.size() < 1023 && vicarFile.get(c) && c != ' ') digits += c;
    long long length = iString(digits).ToInteger();

    long long left = size - startPos;
    if (length <= 0 || length > left) {
      throw ioError("The label size [" + iString(length) + "] at byte [" + iString(startPos) +
                    "] is not a positive count within the [" + iString(left) +
                    "] bytes left in the file", __LINE__);
    }

    std::string bytes((size_t) length, '\0');
    vicarFile.clear();
    vicarFile.seekg(startPos, std::ios::beg);
    vicarFile.read(&bytes[0], length);
    if (!vicarFile) {
      throw ioError("Cannot read the label of [" + iString(length) + "] bytes at byte [" +
                    iString(startPos) + "]", __LINE__);
    }
    bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));

    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); i++) {
      char ch = bytes[i];
      size_t end = (ch == '\'' || ch == '"') ? quotedEnd(bytes, i) : std::string::npos;
      if (end != std::string::npos) {
        text += quotedValue(bytes.substr(i, end - i));
        i = end - 1;
      }
      else if (ch == '\'' || ch == '"') {
        // A quote that does not close keeps the rest of the label as written.
        text += bytes.substr(i);
        break;
      }
      else {
        text += (ch == ' ') ? '\n' : ch;
      }
    }
    return text;
  }
}
