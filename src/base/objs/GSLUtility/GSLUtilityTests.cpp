/*
 * Exercises the GSL bridge in two halves: how errors are recorded, raised and cleared, and how
 * matrices and vectors are allocated, converted and released. GSL functions needed here are looked
 * up by name at run time. The tests share one GSLUtility and, on the main thread, one error
 * record. Each test that reports an error must therefore raise or clear it before it ends, or the
 * next allocation or conversion would throw the stale error.
 */
#include <dlfcn.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <gsl/gsl_errno.h>

#include "GSLUtility.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;
using Orva::GSL::GSLUtility;

namespace {
  //! The newest entry's text of an error report, without its type.
  std::string newestOf(std::string const &errors) {
    // The newest entry is the first line of the report. For "**PROGRAMMER ERROR** bad step" the
    // first "** " is the one that closes the type, because the opening asterisks are followed by a
    // letter, so "bad step" is left.
    std::string newest = errors.substr(0, errors.find('\n'));
    std::size_t tag = newest.find("** ");
    return tag == std::string::npos ? newest : newest.substr(tag + 3);
  }

  //! A function of the GSL library that the library loaded (the tests do not link GSL).
  template <typename F>
  F gslFunction(const char *name) {
    // The cast is unchecked, so F must match the real signature. The result is null when no loaded
    // library has the name, and callers test for that before calling.
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
  }

  std::string gslText(int status) {
    typedef const char *(*StrError)(int);
    StrError f = gslFunction<StrError>("gsl_strerror");
    return f ? f(status) : "";
  }

  TNT::Array2D<double> sample2x3() {
    TNT::Array2D<double> a(2, 3);
    for (int i = 0; i < 2; i++) {
      // Each element has its own value, so swapped rows and columns would show: a[1][2] is 10 + 2
      // + 0.5 = 12.5. The values are exact in binary, which allows comparison with EXPECT_EQ.
      for (int j = 0; j < 3; j++) a[i][j] = 10 * i + j + 0.5;
    }
    return a;
  }
}

TEST(GSLUtility, OneInstance) {
  GSLUtility *first = GSLUtility::getInstance();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, GSLUtility::getInstance());
}

TEST(GSLUtility, CheckStatus) {
  GSLUtility *gsl = GSLUtility::getInstance();
  EXPECT_EQ(0, gsl->check(GSL_SUCCESS, "Caller", 12));
  std::string errors = OrvaTest::errorsOf([&]() { gsl->check(GSL_EDOM, "Caller", 12); });
  EXPECT_EQ(0u, errors.find("**PROGRAMMER ERROR** ")) << errors;
  std::string expected = "GSL error occured: " + gslText(GSL_EDOM);
  // Also proves that the lookup in gslText worked, since it returns an empty text when
  // gsl_strerror is not found.
  EXPECT_EQ("GSL error occured: input domain error", expected);
  std::string newest = newestOf(errors);
  // The report may or may not add the source location to the message, so both forms are accepted.
  EXPECT_TRUE(newest == expected || newest == expected + " in Caller at 12") << newest;
}

TEST(GSLUtility, HandlerRecordsAndRaisesFromOurOwnFrame) {
  GSLUtility *gsl = GSLUtility::getInstance();
  // Holds only if earlier tests on this thread left no error recorded.
  EXPECT_EQ(0, gsl->pendingError());
  // The handler returns to GSL without throwing.
  EXPECT_NO_THROW(GSLUtility::handler("matrix is singular", "lu.c", 42, GSL_ESING));
  EXPECT_EQ(GSL_ESING, gsl->pendingError());
  // A second report keeps the first one.
  GSLUtility::handler("later", "other.c", 7, GSL_EDOM);
  EXPECT_EQ(GSL_ESING, gsl->pendingError());

  const std::string msg = "GSLError (" + std::to_string(GSL_ESING) + ") -> matrix is singular";
  std::string errors = OrvaTest::errorsOf([&]() { gsl->raisePendingError(); });
  EXPECT_EQ(0u, errors.find("**PROGRAMMER ERROR** ")) << errors;
  std::string newest = newestOf(errors);
  EXPECT_TRUE(newest == msg || newest == msg + " in lu.c at 42") << newest;
  // Raising empties the record before it throws, so the same error is not raised twice and the
  // next call does nothing.
  EXPECT_EQ(0, gsl->pendingError());
  EXPECT_NO_THROW(gsl->raisePendingError());

  // check() raises a recorded error even for a call that returned success.
  GSLUtility::handler("bad step", "ode.c", 9, GSL_EBADFUNC);
  OrvaTest::expectError([&]() { gsl->check(GSL_SUCCESS, "Caller", 1); },
                        iException::ProgrammerError,
                        "GSLError (" + std::to_string(GSL_EBADFUNC) + ") -> bad step");

  // With a failing status both entries are listed, the status text newest.
  GSLUtility::handler("bad step", "ode.c", 9, GSL_EBADFUNC);
  // check() first adds the recorded error to the list, then throws the status text, which is why
  // the status text heads the report.
  errors = OrvaTest::errorsOf([&]() { gsl->check(GSL_EBADFUNC, "Caller", 1); });
  EXPECT_EQ(0u, errors.find("**PROGRAMMER ERROR** GSL error occured: ")) << errors;
  EXPECT_NE(std::string::npos, errors.find("GSLError (" + std::to_string(GSL_EBADFUNC) +
                                           ") -> bad step"));

  GSLUtility::handler("dropped", "x.c", 1, GSL_EDOM);
  gsl->clearPendingError();
  EXPECT_EQ(0, gsl->pendingError());
}

TEST(GSLUtility, PendingErrorsBelongToTheirThread) {
  GSLUtility *gsl = GSLUtility::getInstance();
  GSLUtility::handler("on another thread", "t.c", 3, GSL_EDOM);
  // Starting from -1 tells a thread that saw no error (0) from one that never stored a result. The
  // join makes the value safe to read.
  int seenThere = -1;
  std::thread other([&]() { seenThere = gsl->pendingError(); });
  other.join();
  EXPECT_EQ(0, seenThere);
  EXPECT_EQ(GSL_EDOM, gsl->pendingError());
  // Without this the record would outlive the test and make the next matrix() call throw.
  gsl->clearPendingError();
}

TEST(GSLUtility, RealGslErrorReachesTheInstalledHandler) {
  GSLUtility *gsl = GSLUtility::getInstance();
  // GSL's own range check of an element read, found in the loaded GSL library.
  typedef double (*MatrixGet)(const gsl_matrix *, size_t, size_t);
  // gsl_error_handler_t is a function type, so the handler is passed and returned as a pointer to
  // it.
  typedef gsl_error_handler_t *(*SetHandler)(gsl_error_handler_t *);
  MatrixGet get = gslFunction<MatrixGet>("gsl_matrix_get");
  SetHandler setHandler = gslFunction<SetHandler>("gsl_set_error_handler");
  ASSERT_NE(nullptr, get);
  ASSERT_NE(nullptr, setHandler);
  // Install our handler again: another class of the library may have switched it off.
  gsl_error_handler_t *previous = setHandler(&GSLUtility::handler);

  // Allocated before the bad read, because matrix() raises any error already recorded. Row 5 then
  // lies outside the two rows.
  gsl_matrix *m = gsl->matrix(2, 2, true);
  get(m, 5, 0);
  EXPECT_EQ(GSL_EINVAL, gsl->pendingError());
  // Raises the error and empties the record in one step. Only the start of the message and "out of
  // range" are compared, leaving the rest of the wording to GSL.
  std::string newest =
      newestOf(OrvaTest::errorsOf([&]() { gsl->check(GSL_SUCCESS, "Caller", 1); }));
  EXPECT_EQ(0u, newest.find("GSLError (" + std::to_string(GSL_EINVAL) + ") -> ")) << newest;
  EXPECT_NE(std::string::npos, newest.find("out of range")) << newest;
  gsl->free(m);
  // The handler is global to the process, so the one found at the start is put back for the tests
  // that follow.
  setHandler(previous);
}

TEST(GSLUtility, MatrixConversions) {
  GSLUtility *gsl = GSLUtility::getInstance();
  TNT::Array2D<double> a = sample2x3();
  EXPECT_EQ(2u, gsl->Rows(a));
  EXPECT_EQ(3u, gsl->Columns(a));

  // With no target given, a new matrix is allocated and belongs to the test, which frees it below.
  gsl_matrix *m = gsl->GSLTogsl(a);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(2u, gsl->Rows(m));
  EXPECT_EQ(3u, gsl->Columns(m));
  EXPECT_EQ(6u, gsl->size(m));
  TNT::Array2D<double> back = gsl->gslToGSL(m);
  ASSERT_EQ(2, back.dim1());
  ASSERT_EQ(3, back.dim2());
  for (int i = 0; i < 2; i++) {
    for (int j = 0; j < 3; j++) {
      EXPECT_EQ(a[i][j], back[i][j]);
      // Reads the raw storage, independently of the conversion back. Rows start tda elements
      // apart, so element (i, j) is at i * tda + j.
      EXPECT_EQ(a[i][j], m->data[i * m->tda + j]);
    }
  }

  // Into a given matrix of the same size.
  gsl_matrix *given = gsl->matrix(2, 3, true);
  // A given matrix is filled in place and the same pointer comes back, so it must be freed once
  // only.
  EXPECT_EQ(given, gsl->GSLTogsl(a, given));
  EXPECT_EQ(12.5, given->data[1 * given->tda + 2]);

  // One target differs only in columns and the other only in rows, so each half of the size check
  // is tested alone.
  gsl_matrix *wide = gsl->matrix(2, 4, true);
  OrvaTest::expectError([&]() { gsl->GSLTogsl(a, wide); }, iException::ProgrammerError,
                        "Size of NL matrix (2,3) not same as GSL matrix (2,4)");
  gsl_matrix *tall = gsl->matrix(3, 3, true);
  OrvaTest::expectError([&]() { gsl->GSLTogsl(a, tall); }, iException::ProgrammerError,
                        "Size of NL matrix (2,3) not same as GSL matrix (3,3)");
  // Nothing was written.
  for (size_t k = 0; k < 8; k++) EXPECT_EQ(0.0, wide->data[k]);

  gsl->free(m);
  gsl->free(given);
  gsl->free(wide);
  gsl->free(tall);
}

TEST(GSLUtility, VectorConversions) {
  GSLUtility *gsl = GSLUtility::getInstance();
  TNT::Array1D<double> a(4);
  // Gives -2, -0.5, 1 and 2.5; the last is the value looked for at index 3 below.
  for (int i = 0; i < 4; i++) a[i] = i * 1.5 - 2;

  gsl_vector *v = gsl->GSLTogsl(a);
  EXPECT_EQ(4u, gsl->size(v));
  TNT::Array1D<double> back = gsl->gslToGSL(v);
  ASSERT_EQ(4, back.dim1());
  for (int i = 0; i < 4; i++) EXPECT_EQ(a[i], back[i]);

  gsl_vector *given = gsl->vector(4, true);
  EXPECT_EQ(given, gsl->GSLTogsl(a, given));
  EXPECT_EQ(2.5, given->data[3 * given->stride]);

  gsl_vector *shorter = gsl->vector(3, true);
  OrvaTest::expectError([&]() { gsl->GSLTogsl(a, shorter); }, iException::ProgrammerError,
                        "Size of NL vector (4) not same as GSL vector (3)");
  gsl->free(v);
  gsl->free(given);
  gsl->free(shorter);
}

TEST(GSLUtility, AllocationAndIdentity) {
  GSLUtility *gsl = GSLUtility::getInstance();
  gsl_matrix *zeros = gsl->matrix(2, 2, true);
  for (size_t i = 0; i < 2; i++) {
    for (size_t j = 0; j < 2; j++) EXPECT_EQ(0.0, zeros->data[i * zeros->tda + j]);
  }

  // A matrix that is not square has ones only where row equals column, so the third column stays
  // zero.
  gsl_matrix *id = gsl->identity(2, 3);
  TNT::Array2D<double> idArray = gsl->gslToGSL(id);
  for (int i = 0; i < 2; i++) {
    for (int j = 0; j < 3; j++) EXPECT_EQ(i == j ? 1.0 : 0.0, idArray[i][j]) << i << "," << j;
  }

  // Puts a nonzero value at row 0, column 1, so setIdentity() must clear elements off the diagonal
  // as well as set those on it.
  zeros->data[1] = 7.0;
  gsl->setIdentity(zeros);
  EXPECT_EQ(0.0, zeros->data[1]);
  EXPECT_EQ(1.0, zeros->data[zeros->tda + 1]);

  gsl_vector *v = gsl->vector(3, true);
  EXPECT_EQ(3u, gsl->size(v));
  EXPECT_EQ(0.0, v->data[2 * v->stride]);

  gsl->free(zeros);
  gsl->free(id);
  gsl->free(v);
}
