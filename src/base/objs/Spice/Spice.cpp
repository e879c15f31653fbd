#include "Spice.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include <QByteArray>

#include "iException.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace std;

namespace Orva {
  namespace {
    //! Room for one text value read from the pool, terminator included.
    const int TextRoom = 512;
  }

  /**
   * Reads from the label whether values come from kernels and, when they do
   * not, the stored "NaifKeywords" object; then the clock code from the
   * Kernels group (the instrument code / 1000, or NaifSclkCode).
   */
  Spice::Spice(Pvl &lab, bool noTables) : p_naifKeywords("NaifKeywords"), p_sclkCode(0) {
    PvlGroup &kernels = lab.FindGroup("Kernels", Pvl::Traverse);

    bool original = lab.HasObject("OrvaCube") &&
                    lab.FindObject("OrvaCube").HasGroup("OriginalInstrument");
    p_fromKernels = noTables || !lab.HasObject("NaifKeywords") || original;
    if (!p_fromKernels) p_naifKeywords = lab.FindObject("NaifKeywords");

    int instrumentCode = kernels.HasKeyword("NaifFrameCode") ?
                         kernels["NaifFrameCode"][0].ToInteger() :
                         kernels["NaifIkCode"][0].ToInteger();
    p_sclkCode = instrumentCode / 1000;
    if (kernels.HasKeyword("NaifSclkCode")) {
      p_sclkCode = kernels["NaifSclkCode"][0].ToInteger();
    }
  }

  Spice::~Spice() {
  }

  //! The NAIF code of the spacecraft clock.
  int Spice::NaifSclkCode() const {
    return p_sclkCode;
  }

  //! Value number index of a kernel-pool number.
  double Spice::GetDouble(iString const &key, int index) {
    return readValue(key, DoubleValue, index).toDouble();
  }

  /**
   * Value number index of a kernel-pool integer. A stored value is read as a
   * decimal integer; a stored empty value gives 0.
   */
  int Spice::GetInteger(iString const &key, int index) {
    return readValue(key, IntegerValue, index).toInt();
  }

  //! Value number index of a kernel-pool text.
  iString Spice::GetString(iString const &key, int index) {
    return iString(readValue(key, StringValue, index).toString());
  }

  /**
   * The ephemeris time of a spacecraft-clock reading; clockCode -1 stands for
   * NaifSclkCode(). A stored result answers without the toolkit; otherwise
   * the toolkit converts the text and the result is stored. A failed
   * conversion surfaces at the next toolkit error check.
   */
  iTime Spice::getClockTime(iString clockText, int clockCode) {
    if (clockCode == -1) clockCode = NaifSclkCode();

    iString key = "CLOCK_ET_" + iString(clockCode) + "_" + clockText;
    QVariant stored = getStoredResult(key, DoubleValue);
    double et = 0.0;
    if (stored.isNull()) {
      scs2e_c(clockCode, clockText.c_str(), &et);
      storeResult(key, DoubleValue, et);
    }
    else {
      et = stored.toDouble();
    }
    return iTime(et);
  }

  //! A copy of the "NaifKeywords" object.
  PvlObject Spice::getStoredNaifKeywords() const {
    return p_naifKeywords;
  }

  /**
   * Value number index of the kernel-pool variable key. With kernels the
   * pool is read and the value recorded; without, only the stored object is
   * consulted. The two sources are never combined.
   */
  QVariant Spice::readValue(iString key, SpiceValueType type, int index) {
    if (!p_fromKernels) {
      QVariant result = readStoredValue(key, type, index);
      if (result.isNull()) {
        throw iException::Message(iException::SpiceError,
            "The camera is requesting spice data [" + key + "] that was not attached, "
            "please re-run kernattach", "Spice", __LINE__);
      }
      return result;
    }

    NaifStatus::CheckErrors();

    QVariant result;
    SpiceInt count = 0;
    SpiceBoolean found = false;
    if (type == DoubleValue) {
      double value = 0.0;
      gdpool_c(key.c_str(), index, 1, &count, &value, &found);
      if (found) result = value;
    }
    else if (type == StringValue) {
      char value[TextRoom] = {0};
      gcpool_c(key.c_str(), index, 1, TextRoom, &count, value, &found);
      if (found) result = QString::fromUtf8(value);
    }
    else if (type == IntegerValue) {
      SpiceInt value = 0;
      gipool_c(key.c_str(), index, 1, &count, &value, &found);
      if (found) result = value;
    }

    if (!found) {
      throw iException::Message(iException::IoError,
          "Can not find [" + key + "] in text kernels", "Spice", __LINE__);
    }

    storeValue(key, index, type, result);
    return result;
  }

  /**
   * Value number index of keyword key of the stored object; null with
   * kernels, when the keyword or value is absent, or when the text does not
   * convert. Integers and bytes are returned as the text's bytes.
   */
  QVariant Spice::readStoredValue(iString key, SpiceValueType type, int index) {
    if (p_fromKernels || !p_naifKeywords.HasKeyword(key)) return QVariant();

    PvlKeyword const &keyword = p_naifKeywords.FindKeyword(key);
    if (index < 0 || index >= keyword.Size()) return QVariant();

    iString const &text = keyword[index];
    try {
      if (type == DoubleValue) return QVariant(text.ToDouble());
      if (type == StringValue) return QVariant(text.ToQt());
      return QVariant(QByteArray(text.c_str(), (int) text.size()));
    }
    catch (iException &) {
      iException::Clear();
      return QVariant();
    }
  }

  /**
   * Writes value number index of keyword key in the form of its type,
   * appending the keyword and empty values as needed.
   */
  void Spice::storeValue(iString key, int index, SpiceValueType type, QVariant value) {
    iString text;
    if (type == BytesValue) {
      QByteArray hex = value.toByteArray().toHex();
      text = string(hex.constData(), hex.size());
    }
    else if (type == StringValue) {
      text = iString(value.toString());
    }
    else if (type == IntegerValue) {
      text = iString(value.toInt());
    }
    else if (type == DoubleValue) {
      text = iString(value.toDouble());
    }
    else {
      throw iException::Message(iException::SpiceError,
          "Unable to store variant in labels for key [" + key + "]", "Spice", __LINE__);
    }

    if (!p_naifKeywords.HasKeyword(key)) p_naifKeywords.AddKeyword(PvlKeyword(key));
    PvlKeyword &keyword = p_naifKeywords.FindKeyword(key);
    while (keyword.Size() <= index) keyword.AddValue("");
    keyword[index] = text;
  }

  /**
   * Stores a computed result under name + "_COMPUTED". A double is stored
   * as its eight bytes in little-endian order, so it reads back exactly.
   */
  void Spice::storeResult(iString name, SpiceValueType type, QVariant value) {
    if (type == DoubleValue) {
      double number = value.toDouble();
      uint64_t bits = 0;
      static_assert(sizeof(bits) == sizeof(number), "a double is eight bytes");
      memcpy(&bits, &number, sizeof(bits));
      QByteArray bytes;
      for (int i = 0; i < 8; i++) bytes.append(char((bits >> (8 * i)) & 0xff));
      value = bytes;
      type = BytesValue;
    }
    storeValue(name + "_COMPUTED", 0, type, value);
  }

  /**
   * A computed result stored under name + "_COMPUTED"; null when absent. A
   * stored double that is not exactly sixteen hexadecimal digits counts as
   * absent.
   */
  QVariant Spice::getStoredResult(iString name, SpiceValueType type) {
    if (type != DoubleValue) return readStoredValue(name + "_COMPUTED", type, 0);

    QVariant stored = readStoredValue(name + "_COMPUTED", BytesValue, 0);
    if (stored.isNull()) return stored;

    QByteArray hex = stored.toByteArray();
    if (hex.size() != 16) return QVariant();
    for (char c : hex) {
      if (!isxdigit((unsigned char) c)) return QVariant();
    }
    QByteArray bytes = QByteArray::fromHex(hex);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; i--) bits = (bits << 8) | (unsigned char) bytes[i];
    double number = 0.0;
    memcpy(&number, &bits, sizeof(number));
    return QVariant(number);
  }
}
