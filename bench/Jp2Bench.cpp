// JPEG 2000 line-by-line decoding and encoding measured against a direct
// whole-image opj_decode / opj_encode of the same 4096 x 4096 images in the
// same program.
//
// Images of 1 and 3 bands, 8 and 16 bits, a smooth pattern with noise, are
// encoded once into a directory beside the program. Each decode iteration
// reads the file line by line with JP2Decoder and then decodes it whole with
// OpenJPEG directly; each encode iteration writes it line by line with
// JP2Encoder and then encodes it whole directly with the same coding
// parameters. The reported time is the line-by-line one; the "ratio" counter
// is line-by-line time over direct time.
//
// BM_DecodeOverOpjDecompress measures the same line-by-line decode against the
// opj_decompress program decoding the file with "-threads 4" into a raw file in
// /dev/shm (start-up included, as a user running it meets it), both on the same
// four cores: the benchmark process is bound to four of its cores first and the
// program inherits that binding. "ratio" is our decode's time over the
// program's; the row is skipped when opj_decompress is not on the PATH.
//
// Memory: "peak_MiB" is the growth of the process's peak resident size while
// JP2Decoder reads the file (free heap pages trimmed and the peak reset
// through /proc/self/clear_refs first; -1 when the kernel does not allow it), "direct_peak_MiB" the same for the direct whole
// decode, and "strip_MiB" the decoded values of one strip (4-byte values of
// up to 2 rows of 64-line code-blocks of every band, within 16 MiB).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <openjpeg.h>

#include "JP2Decoder.h"
#include "JP2Encoder.h"

extern char **environ;

namespace {

  using Clock = std::chrono::steady_clock;
  const unsigned int size = 4096;

  struct Image {
    unsigned int bands, bits;
    std::vector<int32_t> values;  // band after band
  };

  std::string benchDir() {
    static std::string dir = [] {
      char exe[4096] = {0};
      ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
      std::string path(exe, n > 0 ? (size_t) n : 0);
      std::string d = path.substr(0, path.rfind('/')) + "/jp2bench";
      std::string cmd = "mkdir -p '" + d + "'";
      if (std::system(cmd.c_str()) != 0) d = "/tmp";
      return d;
    }();
    return dir;
  }

  const Image &image(unsigned int bands, unsigned int bits) {
    static std::map<std::pair<unsigned int, unsigned int>, Image> cache;
    auto key = std::make_pair(bands, bits);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    Image im{bands, bits, std::vector<int32_t>((size_t) bands * size * size)};
    std::mt19937 gen(bands * 100 + bits);
    std::uniform_int_distribution<int> noise(0, 15);
    int32_t top = (bits == 8) ? 255 : 65535;
    for (unsigned int b = 0; b < bands; b++) {
      for (unsigned int l = 0; l < size; l++) {
        for (unsigned int s = 0; s < size; s++) {
          int32_t v = (int32_t) ((s + 2 * l + 300 * b) * (top / 8) / size) + noise(gen);
          im.values[((size_t) b * size + l) * size + s] = v > top ? top : v;
        }
      }
    }
    return cache.emplace(key, std::move(im)).first->second;
  }

  void encodeLines(const std::string &path, const Image &im) {
    Orva::JP2Encoder e(path, size, size, im.bands,
                       im.bits == 8 ? Orva::UnsignedByte : Orva::UnsignedWord);
    e.OpenFile();
    std::vector<std::vector<unsigned char>> bytes(im.bands, std::vector<unsigned char>(size));
    std::vector<std::vector<short>> words(im.bands, std::vector<short>(size));
    std::vector<unsigned char *> bp;
    std::vector<short *> wp;
    for (unsigned int b = 0; b < im.bands; b++) {
      bp.push_back(bytes[b].data());
      wp.push_back(words[b].data());
    }
    for (unsigned int l = 0; l < size; l++) {
      for (unsigned int b = 0; b < im.bands; b++) {
        const int32_t *row = &im.values[((size_t) b * size + l) * size];
        for (unsigned int s = 0; s < size; s++) {
          bytes[b][s] = (unsigned char) row[s];
          words[b][s] = (short) row[s];
        }
      }
      if (im.bits == 8) e.Write(bp.data());
      else e.Write(wp.data());
    }
  }

  //! The whole image in one opj_encode, with the coding parameters of JP2Encoder.
  void encodeWhole(const std::string &path, const Image &im) {
    std::vector<opj_image_cmptparm_t> parms(im.bands);
    for (opj_image_cmptparm_t &c : parms) {
      std::memset(&c, 0, sizeof(c));
      c.dx = c.dy = 1;
      c.w = c.h = size;
      c.prec = im.bits;
    }
    opj_image_t *img = opj_image_create(im.bands, parms.data(),
                                        im.bands < 3 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    img->x1 = img->y1 = size;
    for (unsigned int b = 0; b < im.bands; b++) {
      std::memcpy(img->comps[b].data, &im.values[(size_t) b * size * size],
                  (size_t) size * size * sizeof(int32_t));
    }
    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    p.numresolution = 7;  // 4096: the rule of JP2Encoder
    p.irreversible = 0;
    p.prog_order = OPJ_PCRL;
    p.cblockw_init = p.cblockh_init = 64;
    p.csty |= 0x01;
    p.res_spec = p.numresolution;
    for (int i = 0; i < p.numresolution; i++) p.prcw_init[i] = p.prch_init[i] = 256;
    p.tcp_numlayers = 1;
    p.tcp_rates[0] = 0;
    p.cp_disto_alloc = 1;
    p.tcp_mct = im.bands >= 3 ? 1 : 0;
    opj_codec_t *codec = opj_create_compress(OPJ_CODEC_JP2);
    opj_setup_encoder(codec, &p, img);
    const char *markers[] = {"TLM=YES", "PLT=YES", nullptr};
    opj_encoder_set_extra_options(codec, markers);
    opj_stream_t *stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
    opj_start_compress(codec, img, stream);
    opj_encode(codec, stream);
    opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(img);
  }

  const std::string &encodedFile(unsigned int bands, unsigned int bits) {
    static std::map<std::pair<unsigned int, unsigned int>, std::string> files;
    auto key = std::make_pair(bands, bits);
    auto it = files.find(key);
    if (it != files.end()) return it->second;
    std::string path = benchDir() + "/in_" + std::to_string(bands) + "_" +
                       std::to_string(bits) + ".jp2";
    encodeLines(path, image(bands, bits));
    return files.emplace(key, path).first->second;
  }

  void decodeLines(const std::string &path) {
    Orva::JP2Decoder d(path);
    d.OpenFile();
    unsigned int ns = d.SampleCount(), nb = d.BandCount();
    std::vector<std::vector<short>> words(nb, std::vector<short>(ns));
    std::vector<std::vector<unsigned char>> bytes(nb, std::vector<unsigned char>(ns));
    std::vector<short *> wp;
    std::vector<unsigned char *> bp;
    for (unsigned int b = 0; b < nb; b++) {
      wp.push_back(words[b].data());
      bp.push_back(bytes[b].data());
    }
    for (unsigned int l = 0; l < d.LineCount(); l++) {
      if (d.PixelBytes() == 1) d.Read(bp.data());
      else d.Read(wp.data());
      benchmark::DoNotOptimize(bp[0][0]);
      benchmark::DoNotOptimize(wp[0][0]);
    }
  }

  void decodeWhole(const std::string &path) {
    opj_stream_t *stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_TRUE);
    opj_codec_t *codec = opj_create_decompress(OPJ_CODEC_JP2);
    opj_dparameters_t p;
    opj_set_default_decoder_parameters(&p);
    opj_setup_decoder(codec, &p);
    opj_image_t *img = nullptr;
    opj_read_header(stream, codec, &img);
    opj_decode(codec, stream, img);
    opj_end_decompress(codec, stream);
    benchmark::DoNotOptimize(img->comps[0].data[0]);
    opj_image_destroy(img);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
  }

  long long statusKiB(const char *key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + std::strlen(key));
    }
    return -1;
  }

  //! Growth of the peak resident size while f runs, in MiB; -1 when it cannot be measured.
  template <typename F> double peakGrowthMiB(F f) {
    malloc_trim(0);  // free heap pages would otherwise be reused without growing
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5" << std::flush;
    if (!reset) return -1;
    long long before = statusKiB("VmRSS:");
    f();
    long long peak = statusKiB("VmHWM:");
    return (before < 0 || peak < 0) ? -1 : (double) (peak - before) / 1024.0;
  }

  template <typename F> double seconds(F f) {
    Clock::time_point t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }

  void BM_DecodeLineByLine(benchmark::State &state) {
    unsigned int bands = (unsigned int) state.range(0), bits = (unsigned int) state.range(1);
    const std::string &path = encodedFile(bands, bits);
    double lines = 0, direct = 0;
    for (auto _ : state) {
      double t = seconds([&] { decodeLines(path); });
      state.SetIterationTime(t);
      lines += t;
      direct += seconds([&] { decodeWhole(path); });
    }
    state.counters["ratio"] = lines / direct;
    state.counters["peak_MiB"] = peakGrowthMiB([&] { decodeLines(path); });
    state.counters["direct_peak_MiB"] = peakGrowthMiB([&] { decodeWhole(path); });
    double rows = (double) ((4u << 20) / (64ull * size * bands));
    if (rows > 2) rows = 2;
    if (rows < 1) rows = 1;
    state.counters["strip_MiB"] = rows * 64 * size * bands * 4 / 1048576.0;
    state.SetBytesProcessed((int64_t) state.iterations() * size * size * bands * (bits / 8));
  }

  //! Runs opj_decompress -threads 4 on the file; false when it cannot be run or fails.
  bool opjDecompress(const std::string &path, const std::string &out) {
    std::string in = path;
    std::vector<char *> argv;
    std::string args[] = {"opj_decompress", "-i", in, "-o", out, "-threads", "4"};
    for (std::string &a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // Its reports of the image go to /dev/null.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int spawned = posix_spawnp(&pid, "opj_decompress", &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  //! Binds the process to four of the cores it may use, and back to them all when it ends.
  class FourCores {
    public:
      FourCores() {
        sched_getaffinity(0, sizeof m_all, &m_all);
        CPU_ZERO(&m_four);
        int n = 0;
        for (int c = 0; c < CPU_SETSIZE && n < 4; c++) {
          if (CPU_ISSET(c, &m_all)) {
            CPU_SET(c, &m_four);
            n++;
          }
        }
        m_ok = n == 4 && sched_setaffinity(0, sizeof m_four, &m_four) == 0;
      }
      ~FourCores() { sched_setaffinity(0, sizeof m_all, &m_all); }
      bool ok() const { return m_ok; }
    private:
      cpu_set_t m_all, m_four;
      bool m_ok = false;
  };

  void BM_DecodeOverOpjDecompress(benchmark::State &state) {
    unsigned int bands = (unsigned int) state.range(0), bits = (unsigned int) state.range(1);
    const std::string &path = encodedFile(bands, bits);
    std::string out = (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : benchDir()) +
                      "/jp2bench_" + std::to_string(getpid()) + ".raw";
    FourCores cores;
    if (!cores.ok()) {
      state.SkipWithError("four cores cannot be had");
      return;
    }
    if (!opjDecompress(path, out)) {
      std::remove(out.c_str());
      state.SkipWithError("opj_decompress cannot be run");
      return;
    }
    double lines = 0, program = 0;
    for (auto _ : state) {
      double t = seconds([&] { decodeLines(path); });
      state.SetIterationTime(t);
      lines += t;
      program += seconds([&] { opjDecompress(path, out); });
    }
    std::remove(out.c_str());
    state.counters["ratio"] = lines / program;
    state.counters["peak_MiB"] = peakGrowthMiB([&] { decodeLines(path); });
    state.SetBytesProcessed((int64_t) state.iterations() * size * size * bands * (bits / 8));
  }

  void BM_EncodeLineByLine(benchmark::State &state) {
    unsigned int bands = (unsigned int) state.range(0), bits = (unsigned int) state.range(1);
    const Image &im = image(bands, bits);
    std::string a = benchDir() + "/out_lines.jp2", b = benchDir() + "/out_whole.jp2";
    double lines = 0, direct = 0;
    for (auto _ : state) {
      double t = seconds([&] { encodeLines(a, im); });
      state.SetIterationTime(t);
      lines += t;
      direct += seconds([&] { encodeWhole(b, im); });
    }
    state.counters["ratio"] = lines / direct;
    state.SetBytesProcessed((int64_t) state.iterations() * size * size * bands * (bits / 8));
    std::remove(a.c_str());
    std::remove(b.c_str());
  }

  void shapes(benchmark::internal::Benchmark *b) {
    b->ArgNames({"bands", "bits"});
    for (int bands : {1, 3}) {
      for (int bits : {8, 16}) b->Args({bands, bits});
    }
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
  }
}

BENCHMARK(BM_DecodeLineByLine)->Apply(shapes);
BENCHMARK(BM_DecodeOverOpjDecompress)->Apply(shapes);
BENCHMARK(BM_EncodeLineByLine)->Apply(shapes);
