/*
 * Computes a gain, an offset and an average per band for a set of overlapping cubes and applies
 * them to write equalized copies. The input list is loaded first and holds are added next; then
 * calculateStatistics or importStatistics fills m_adjustments, with one entry per input in list
 * order. applyCorrection and evaluate use those entries only after checkAdjustments has found them
 * complete. Calculating also builds the results that write stores, in the layout importStatistics
 * reads back. Bands count from 1 in cubes and keywords but from 0 inside an adjustment.
 */
#include "Equalization.h"

#include <memory>

#include "Buffer.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "ProcessByLine.h"
#include "Progress.h"
#include "Projection.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Statistics.h"

namespace Orva {

  // The three values of a band are added one at a time, so a band counts only once its gain,
  // offset and average are all there: the shortest list decides.
  int Equalization::ImageAdjustment::bands() const {
    return static_cast<int>(std::min(gains.size(), std::min(offsets.size(), averages.size())));
  }

  // Turns the percentage into a line step, rounded to the nearest whole number: 100 gives 1, 25
  // gives 4, and 40 gives 2.5, which becomes 3.
  Equalization::CalculateFunctor::CalculateFunctor(Statistics *stats, double percent)
      : m_stats(stats), m_linc(static_cast<int>(100.0 / percent + 0.5)), m_lineCount(0) {
  }

  void Equalization::CalculateFunctor::operator()(Buffer &in) {
    if ((m_linc != 0 && m_lineCount % m_linc == 0) || m_lineCount == in.LineDimension() - 1) {
      addStats(in);
    }
    // Counts every line, used or not, and is not reset here, so each cube and band needs its own
    // functor.
    m_lineCount++;
  }

  void Equalization::CalculateFunctor::addStats(Buffer &in) {
    m_stats->AddData(in.DoubleBuffer(), static_cast<unsigned int>(in.size()));
  }

  void Equalization::ApplyFunctor::operator()(Buffer &in, Buffer &out) const {
    // The buffer holds one line of one band, so the band is looked up once; cubes count bands from
    // 1, adjustments from 0.
    int band = in.Band() - 1;
    for (int i = 0; i < in.size(); i++) {
      // Special pixels lie below ValidMinimum and are copied unchanged; the correction would turn
      // them into ordinary values.
      out[i] = in[i] < ValidMinimum ? in[i] : m_adjustment->evaluate(in[i], band);
    }
  }

  Equalization::Equalization() {
    init();
  }

  Equalization::Equalization(std::string fromListName) {
    // Must run before loadInputs, as it zeroes the cube and band counts that loadInputs sets.
    init();
    loadInputs(fromListName);
  }

  // The adjustments and the results belong to this object. Deleting m_results is harmless when
  // nothing was calculated, since it is then null.
  Equalization::~Equalization() {
    clearAdjustments();
    delete m_results;
    m_holdIndices.clear();
  }

  // For construction only: it forgets the pointers in m_adjustments and m_results without deleting
  // them, so a later call would leak. clearAdjustments is the way to empty the list afterwards.
  void Equalization::init() {
    m_adjustments.clear();
    m_holdIndices.clear();
    m_validCount = 0;
    m_invalidCount = 0;
    m_minCount = 1000;
    m_weighted = false;
    m_cubeCount = 0;
    m_bandCount = 0;
    m_results = nullptr;
  }

  void Equalization::loadInputs(std::string fromListName) {
    m_inputs.clear();
    m_inputs.Read(fromListName);
    m_cubeCount = static_cast<int>(m_inputs.size());
    if (m_cubeCount < 2) {
      throw iException::Message(iException::UserError,
                                "The input file [" + fromListName +
                                "] must contain at least 2 file names",
                                "Equalization", __LINE__);
    }
    {
      // The first cube sets the band count that the others must match. The block ends its life
      // before errorCheck opens the same file again.
      Cube first;
      first.open(m_inputs[0], "r");
      m_bandCount = first.getBandCount();
    }
    errorCheck(fromListName);
  }

  // Replaces only the name at a position. The band and mapping checks of loadInputs are not
  // repeated, so the new file must fit the others, and an adjustment at that index now applies to
  // it.
  void Equalization::setInput(int index, std::string value) {
    if (index < 0 || index >= static_cast<int>(m_inputs.size())) {
      throw iException::Message(iException::ProgrammerError,
                                "The input index [" + iString(index) + "] is not in the list",
                                "Equalization", __LINE__);
    }
    m_inputs[index] = value;
  }

  // Looks at each pair once, so four inputs mean six comparisons, and stops at the first mismatch.
  // Band counts are compared with that of the first cube, which m_bandCount already holds.
  void Equalization::errorCheck(std::string) {
    for (std::size_t i = 0; i < m_inputs.size(); i++) {
      Cube cubeI;
      cubeI.open(m_inputs[i], "r");
      for (std::size_t j = i + 1; j < m_inputs.size(); j++) {
        Cube cubeJ;
        cubeJ.open(m_inputs[j], "r");
        std::string names = "[" + m_inputs[i] + "] and [" + m_inputs[j] + "]";
        if (cubeJ.getBandCount() != m_bandCount) {
          throw iException::Message(iException::UserError,
                                    "Number of bands do not match between cubes " + names,
                                    "Equalization", __LINE__);
        }
        // Compares the projections themselves; the pointers belong to two different cubes and
        // would differ even for equal mappings.
        if (*cubeI.getProjection() != *cubeJ.getProjection()) {
          throw iException::Message(iException::UserError,
                                    "Mapping groups do not match between cubes " + names,
                                    "Equalization", __LINE__);
        }
      }
    }
  }

  // Needs the inputs loaded, and must be called before calculateStatistics, which passes the held
  // indices to each band's normalization before solving.
  void Equalization::addHolds(std::string holdListName) {
    FileList holdList;
    holdList.Read(holdListName);
    if (holdList.size() > m_inputs.size()) {
      throw iException::Message(iException::UserError,
                                "The list of identifiers to be held must be less than or "
                                "equal to the total number of identitifers.",
                                "Equalization", __LINE__);
    }
    for (std::string const &hold : holdList) {
      int found = -1;
      for (std::size_t i = 0; i < m_inputs.size(); i++) {
        // The comparison is on the text of the name, so a held file must be spelled exactly as in
        // the input list. The first match gives its index.
        if (m_inputs[i] == hold) {
          found = static_cast<int>(i);
          break;
        }
      }
      if (found < 0) {
        throw iException::Message(iException::UserError,
                                  "The hold list file [" + hold +
                                  "] does not match a file in the from list",
                                  "Equalization", __LINE__);
      }
      m_holdIndices.push_back(found);
    }
  }

  void Equalization::loadHolds(OverlapNormalization *oNorm) {
    for (int index : m_holdIndices) oNorm->AddHeldImage(index);
  }

  // Emptying the list after the deletes leaves no dangling pointers behind, so a second call does
  // nothing.
  void Equalization::clearAdjustments() {
    for (ImageAdjustment *adjustment : m_adjustments) delete adjustment;
    m_adjustments.clear();
  }

  // Works in stages: statistics of each image per band, statistics of each overlapping pair, a
  // solution per band, then the counts and the results. Later stages rely on the image indices
  // being the positions in m_inputs.
  void Equalization::calculateStatistics(double samplingPercent, int mincnt, bool wtopt,
                                         int methodType) {
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well.
    if (!(samplingPercent > 0.0 && samplingPercent <= 100.0)) {
      throw iException::Message(iException::ProgrammerError,
                                "The sampling percent must be a decimal (0.0, 100.0]",
                                "Equalization", __LINE__);
    }
    // The old corrections go first. If a later step throws, the entries left are missing or lack
    // bands, and checkAdjustments refuses them.
    clearAdjustments();
    m_minCount = mincnt;
    m_weighted = wtopt;

    // One normalization per band, with that of band b at index b - 1.
    std::vector<std::unique_ptr<OverlapNormalization>> norms;
    for (int band = 1; band <= m_bandCount; band++) {
      std::vector<Statistics *> statsList;
      for (int img = 0; img < m_cubeCount; img++) {
        ProcessByLine p;
        p.GetProgress()->SetText("Calculating Statistics for Band " + iString(band) + " of " +
                                 iString(m_bandCount) + " in Cube " + iString(img + 1) +
                                 " of " + iString(m_cubeCount));
        // An attribute such as "+2" restricts the input to band 2, so the functor sees the lines
        // of a single band.
        DidoDidributeInput att("+" + iString(band));
        p.SetInputCube(m_inputs[img], att);
        Statistics *stats = new Statistics();
        statsList.push_back(stats);
        CalculateFunctor func(stats, samplingPercent);
        p.StartProcess(func);
        p.EndProcess();
      }
      norms.emplace_back(new OverlapNormalization(statsList));
      loadHolds(norms.back().get());
    }

    std::vector<bool> overlapped(m_cubeCount, false);
    std::vector<OverlapStatistics> overlapList;
    for (int i = 0; i < m_cubeCount; i++) {
      // Added empty, one per image, so that the index matches the input; the gains, offsets and
      // averages follow after solving.
      m_adjustments.push_back(new ImageAdjustment());
      Cube cubeI;
      cubeI.open(m_inputs[i], "r");
      for (int j = i + 1; j < m_cubeCount; j++) {
        Cube cubeJ;
        cubeJ.open(m_inputs[j], "r");
        OverlapStatistics oStats(cubeI, cubeJ,
                                 "Gathering Overlap Statisitcs for Cube " + iString(i + 1) +
                                 " vs " + iString(j + 1) + " of " + iString(m_cubeCount),
                                 samplingPercent);
        if (!oStats.HasOverlap()) continue;
        // Set before the object is stored, because overlapList keeps a copy and the results are
        // written from that copy.
        oStats.SetMinValidCount(m_minCount);
        overlapList.push_back(oStats);
        for (int band = 1; band <= m_bandCount; band++) {
          MultivariateStatistics mStats = oStats.GetBandStatistics(band);
          // Weighted, an overlap counts by its number of valid pixels, so one of 5000 pixels has
          // five times the weight of one of 1000; otherwise each has weight 1.
          double weight = m_weighted ? static_cast<double>(mStats.ValidPixels()) : 1.0;
          if (mStats.ValidPixels() >= m_minCount) {
            norms[band - 1]->AddOverlap(mStats.X(), i, mStats.Y(), j, weight);
            // One band of one pair with enough valid pixels is enough to mark both images as
            // connected.
            overlapped[i] = true;
            overlapped[j] = true;
          }
        }
      }
    }

    // Gathers all images without a usable overlap, so that the message names them together, and
    // stops before any band is solved.
    std::string lonely;
    for (int i = 0; i < m_cubeCount; i++) {
      if (!overlapped[i]) lonely += "[" + m_inputs[i] + "] ";
    }
    if (!lonely.empty()) {
      throw iException::Message(iException::UserError,
                                "File(s) " + lonely +
                                " do(es) not overlap any other input images with enough valid pixels",
                                "Equalization", __LINE__);
    }

    for (int band = 0; band < m_bandCount; band++) {
      // Solve must come before the gains, offsets and averages are read. methodType is cast
      // without a check, so the caller has to pass a value of SolutionType.
      norms[band]->Solve(static_cast<OverlapNormalization::SolutionType>(methodType));
      for (int img = 0; img < m_cubeCount; img++) {
        // Bands are handled in ascending order, which puts the values of band b at index b - 1 of
        // each adjustment.
        m_adjustments[img]->addGain(norms[band]->Gain(img));
        m_adjustments[img]->addOffset(norms[band]->Offset(img));
        m_adjustments[img]->addAverage(norms[band]->Average(img));
      }
    }

    for (OverlapStatistics const &oStats : overlapList) {
      for (int band = 1; band <= m_bandCount; band++) {
        if (oStats.GetBandStatistics(band).ValidPixels() > m_minCount) m_validCount++;
        else m_invalidCount++;
      }
    }

    // Comes last because the results take in the overlap counts and the adjustments computed
    // above.
    setResults(overlapList);
  }

  // ---------------------------------------------------------------------------
  // The statistics file

  /**
   * The keywords "Band1" .. "BandN" of input i: its gain, offset and average
   * per band (14 digits), empty where the input has no adjustment or fewer
   * bands.
   */
  void Equalization::addBandKeywords(PvlGroup &group, std::size_t i) const {
    // An input beyond the end of the list gets a null pointer, and its band keywords are then
    // written without values.
    ImageAdjustment const *adjustment = i < m_adjustments.size() ? m_adjustments[i] : nullptr;
    for (int band = 1; band <= m_bandCount; band++) {
      PvlKeyword values("Band" + iString(band));
      if (adjustment && band <= adjustment->bands()) {
        values.AddValue(iString(adjustment->getGain(band - 1), 14));
        values.AddValue(iString(adjustment->getOffset(band - 1), 14));
        values.AddValue(iString(adjustment->getAverage(band - 1), 14));
      }
      // Added even when empty, so that every group has the same number of keywords and band N
      // stays at position N after the file name.
      group.AddKeyword(values);
    }
  }

  // Builds the results anew and drops the earlier ones. The order matters to the import: General
  // is group 0, the inputs follow from group 1, and in each of them FileName comes before the
  // bands.
  void Equalization::setResults() {
    delete m_results;
    m_results = new Pvl();
    m_results->SetTerminator("");

    PvlObject equ("EqualizationInformation");
    PvlGroup general("General");
    // Counts a band of an overlapping pair as one overlap, so three overlapping pairs of two-band
    // cubes add up to 6.
    general.AddKeyword(PvlKeyword("TotalOverlaps", iString(m_validCount + m_invalidCount)));
    general.AddKeyword(PvlKeyword("ValidOverlaps", iString(m_validCount)));
    general.AddKeyword(PvlKeyword("InvalidOverlaps", iString(m_invalidCount)));
    general.AddKeyword(PvlKeyword("Weighted", m_weighted ? "true" : "false"));
    general.AddKeyword(PvlKeyword("MinCount", iString(m_minCount)));
    equ.AddGroup(general);

    for (std::size_t i = 0; i < m_inputs.size(); i++) {
      PvlGroup norm("Normalization");
      // For example, with a gain of 1.5, an offset of 5 and an average of 100, a value of 120
      // becomes 20 * 1.5 + 100 + 5 = 135.
      norm.AddComment("Formula: newDN = (oldDN - AVERAGE) * GAIN + AVERAGE + OFFSET");
      norm.AddComment("BandN = (GAIN, OFFSET, AVERAGE)");
      norm.AddKeyword(PvlKeyword("FileName", m_inputs[i]));
      addBandKeywords(norm, i);
      equ.AddGroup(norm);
    }
    m_results->AddObject(equ);
  }

  void Equalization::setResults(std::vector<OverlapStatistics> &overlapStats) {
    setResults();
    for (OverlapStatistics const &oStats : overlapStats) m_results->AddObject(oStats.toPvl());
  }

  void Equalization::write(std::string outstatsFileName) {
    // Only the calculation creates results; importing statistics fills the adjustments but leaves
    // nothing to write.
    if (!m_results) {
      throw iException::Message(iException::ProgrammerError,
                                "There are no equalization statistics to write: calculate them "
                                "first", "Equalization", __LINE__);
    }
    // The name is passed twice because it is both the one reported and the one written; no
    // extension is added here.
    refuseInputAsOutput("The statistics file", outstatsFileName, outstatsFileName);
    m_results->Write(outstatsFileName);
  }

  PvlGroup Equalization::getResults() {
    PvlGroup results("Results");
    results.AddKeyword(PvlKeyword("TotalOverlaps", iString(m_validCount + m_invalidCount)));
    results.AddKeyword(PvlKeyword("ValidOverlaps", iString(m_validCount)));
    results.AddKeyword(PvlKeyword("InvalidOverlaps", iString(m_invalidCount)));
    results.AddKeyword(PvlKeyword("Weighted", m_weighted ? "true" : "false"));
    results.AddKeyword(PvlKeyword("MinCount", iString(m_minCount)));
    // All inputs share one flat group, so Band1 and the others repeat for each input. They belong
    // to the FileName before them, which makes the order significant.
    for (std::size_t i = 0; i < m_inputs.size(); i++) {
      results.AddKeyword(PvlKeyword("FileName", m_inputs[i]));
      addBandKeywords(results, i);
    }
    return results;
  }

  // Returns, for each input in list order, the index of its group in the statistics file, so the
  // file may list the images in another order or hold more of them.
  std::vector<int> Equalization::validateInputStatistics(std::string instatsFileName) {
    Pvl inStats(instatsFileName);
    PvlObject &equalInfo = inStats.FindObject("EqualizationInformation");
    unsigned int groups = static_cast<unsigned int>(equalInfo.Groups());
    // The General group is not an image, hence the minus 1. With no groups at all the unsigned
    // subtraction wraps round and this test passes; the check for fewer than two groups below then
    // refuses the file.
    if (static_cast<unsigned int>(m_inputs.size()) > groups - 1u) {
      throw iException::Message(iException::UserError,
                                "Each input file in the FROM LIST must have a "
                                "corresponding input file in the INPUT STATISTICS.",
                                "Equalization", __LINE__);
    }

    std::vector<int> positions;
    for (std::string const &input : m_inputs) {
      std::string missing = "The from list file [" + input +
                            "] does not have any corresponding file in the stats list.";
      if (groups < 2) {
        throw iException::Message(iException::UserError, missing, "Equalization", __LINE__);
      }
      // Every group is looked at (a group without a file name fails), and each
      // input takes its first matching group, so there is one position per input.
      int found = -1;
      for (unsigned int g = 1; g < groups; g++) {
        PvlGroup const &normalization = equalInfo.Group(static_cast<int>(g));
        if (std::string(normalization.FindKeyword("Filename")[0]) == input && found < 0) {
          found = static_cast<int>(g);
        }
      }
      if (found < 0) {
        throw iException::Message(iException::UserError, missing, "Equalization", __LINE__);
      }
      positions.push_back(found);
    }
    return positions;
  }

  void Equalization::importStatistics(std::string instatsFileName) {
    // Positions follow the input list, so the adjustment made for position p belongs to input p.
    std::vector<int> positions = validateInputStatistics(instatsFileName);
    Pvl inStats(instatsFileName);
    PvlObject &equalInfo = inStats.FindObject("EqualizationInformation");

    // Every group must hold a band keyword for each band of the first input
    // before any adjustment is replaced.
    for (std::size_t p = 0; p < positions.size(); p++) {
      PvlGroup &normalization = equalInfo.Group(positions[p]);
      // The first keyword is the file name, so a file for three bands needs at least four keywords
      // here.
      if (normalization.Keywords() - 1 < m_bandCount) {
        throw iException::Message(iException::UserError,
                                  "The group [" + normalization.Name() + "] of [" +
                                  m_inputs[p] + "] in the statistics file [" + instatsFileName +
                                  "] holds fewer band keywords than the [" +
                                  iString(m_bandCount) + "] bands of the input cubes",
                                  "Equalization", __LINE__);
      }
    }

    // The old adjustments are dropped only after all groups have been found and counted.
    clearAdjustments();
    for (std::size_t p = 0; p < positions.size(); p++) {
      PvlGroup &normalization = equalInfo.Group(positions[p]);
      ImageAdjustment *adjustment = new ImageAdjustment();
      // Starts at 1 to pass over the file name. Each further keyword is read as gain, offset and
      // average; bands beyond m_bandCount are kept but not needed.
      for (int k = 1; k < normalization.Keywords(); k++) {
        PvlKeyword const &band = normalization[k];
        try {
          adjustment->addGain(band[0].ToDouble());
          adjustment->addOffset(band[1].ToDouble());
          adjustment->addAverage(band[2].ToDouble());
        }
        catch (...) {
          // Until addAdjustment takes the object nothing else owns it, so it is freed here when a
          // value is missing or is not a number. The list then stays shorter than the inputs,
          // which checkAdjustments refuses.
          delete adjustment;
          throw;
        }
      }
      addAdjustment(adjustment);
    }
  }

  // ---------------------------------------------------------------------------
  // Output cubes

  void Equalization::generateOutputs(FileList &outList) {
    // Puts the output beside its input: "/data/a.cub" gives "/data/a.equ.cub".
    for (std::string const &input : m_inputs) {
      Filename file(input);
      outList.push_back(file.Path() + "/" + file.Basename() + ".equ." + file.Extension());
    }
  }

  void Equalization::loadOutputs(FileList &outList, std::string toListName) {
    outList.Read(toListName);
    if (outList.size() != m_inputs.size()) {
      throw iException::Message(iException::UserError,
                                "Each input file in the FROM LIST must have a "
                                "corresponding output file in the TO LIST.",
                                "Equalization", __LINE__);
    }
    // Outputs pair with inputs by position. This compares only the spelling at the same position;
    // applyCorrection later checks each output against all inputs as files.
    for (std::size_t i = 0; i < outList.size(); i++) {
      if (outList[i] == m_inputs[i]) {
        throw iException::Message(iException::UserError,
                                  "The to list file [" + outList[i] +
                                  "] has the same name as its corresponding from list file.",
                                  "Equalization", __LINE__);
      }
    }
  }

  void Equalization::fillOutList(FileList &outList, std::string toListName) {
    if (!toListName.empty()) loadOutputs(outList, toListName);
    else generateOutputs(outList);
  }

  // Requires one adjustment per input and at least m_bandCount complete bands in each, so code
  // that indexes by input and band after this call stays within the lists.
  void Equalization::checkAdjustments() const {
    bool complete = m_adjustments.size() == m_inputs.size();
    for (ImageAdjustment const *adjustment : m_adjustments) {
      if (adjustment->bands() < m_bandCount) complete = false;
    }
    if (!complete) {
      throw iException::Message(iException::ProgrammerError,
                                "There is no correction for every band of every input: "
                                "calculate or import the statistics first",
                                "Equalization", __LINE__);
    }
  }

  /**
   * Refuses an output file that is an input (another spelling and links
   * count): the input would be lost, and a later correction would read the
   * output in its place. `file` is the name the output is written as.
   */
  void Equalization::refuseInputAsOutput(std::string const &what, std::string const &output,
                                         std::string const &file) const {
    std::string written = Filename(file).Expanded();
    for (std::string const &input : m_inputs) {
      if (SameFile(written, Filename(input).Expanded())) {
        throw iException::Message(iException::UserError,
                                  what + " [" + output + "] names the same file as the from "
                                  "list file [" + input + "]; choose another output file, as "
                                  "writing it would destroy an input of the equalization",
                                  "Equalization", __LINE__);
      }
    }
  }

  // Checks every output name before the first cube is written, so a bad name late in the list does
  // not leave some of the outputs behind.
  void Equalization::applyCorrection(std::string toListName) {
    checkAdjustments();
    FileList outList;
    fillOutList(outList, toListName);

    // Before any cube is written: no output may replace an input or an output
    // written before it. An output is made with ".cub" added when it has no
    // such extension.
    std::vector<std::string> made;
    for (std::string const &output : outList) {
      Filename file(output);
      // Brings names to the form in which they are written: "out" and "out.cub" both become
      // "out.cub" and are refused as the same output.
      file.AddExtension("cub");
      refuseInputAsOutput("The to list file", output, file.Expanded());
      for (std::size_t j = 0; j < made.size(); j++) {
        // The plain comparison catches equal names even if neither file exists yet. made[j]
        // belongs to outList[j], which lets the message quote the name as listed.
        if (made[j] == file.Expanded() || SameFile(made[j], file.Expanded())) {
          throw iException::Message(iException::UserError,
                                    "The to list file [" + output + "] names the same file as "
                                    "the to list file [" + outList[j] + "]; choose another "
                                    "output file, as the later output would replace the "
                                    "earlier one", "Equalization", __LINE__);
        }
      }
      made.push_back(file.Expanded());
    }

    for (std::size_t k = 0; k < m_inputs.size(); k++) {
      ProcessByLine p;
      p.GetProgress()->SetText("Equalizing Cube " + iString(static_cast<int>(k) + 1) + " of " +
                               iString(static_cast<int>(m_inputs.size())));
      // No band is selected here, unlike in the statistics pass, so all bands go through one run
      // and ApplyFunctor picks the values by the band of each line.
      DidoDidributeInput att;
      Cube *in = p.SetInputCube(m_inputs[k], att);
      DidoDidributeOutput outAtt;
      p.SetOutputCube(outList[k], outAtt, in->getSampleCount(), in->getLineCount(),
                      in->getBandCount());
      ApplyFunctor func(m_adjustments[k]);
      p.StartProcess(func);
      p.EndProcess();
    }
  }

  // Both indices count from 0. Special pixels are not singled out here; that test is in
  // ApplyFunctor, so a caller with raw pixel values has to make it.
  double Equalization::evaluate(double dn, int imageIndex, int bandIndex) const {
    checkAdjustments();
    // Needed besides checkAdjustments, which only compares the lists with each other and says
    // nothing about the indices asked for.
    if (imageIndex < 0 || imageIndex >= static_cast<int>(m_adjustments.size()) ||
        bandIndex < 0 || bandIndex >= m_bandCount) {
      throw iException::Message(iException::ProgrammerError,
                                "Image [" + iString(imageIndex) + "] band [" + iString(bandIndex) +
                                "] is not one of the equalization", "Equalization", __LINE__);
    }
    return m_adjustments[imageIndex]->evaluate(dn, bandIndex);
  }
}
