#ifndef NaifToolkit_h
#define NaifToolkit_h

/**
 * The library's own C-callable layer of NAIF toolkit routines.
 *
 * The routines keep the toolkit's published names, argument orders and units
 * (kilometers and radians), so that code written against the toolkit calls
 * them unchanged. Vectors are arrays of three doubles, quaternions arrays of
 * four (scalar part first), and matrices 3x3 arrays in row-major order.
 *
 * Unless a routine says otherwise, an output array may be the same array as
 * one of its inputs: every result is computed completely before it is
 * written.
 *
 * Routines with state (the kernel pool, time conversion) work on
 * process-wide state guarded by one mutex. A failing routine records one
 * pending error (a short message such as "SPICE(NOSUCHFILE)" and a long
 * message) and returns; while an error is pending those routines return at
 * once without effect (pool reads report nothing found), until reset_c. The
 * error state is each thread's own: an error is pending, reported by
 * failed_c and getmsg_c and cleared by reset_c only in the thread whose call
 * recorded it, and the routines of other threads go on working meanwhile.
 * The layer works in the toolkit's RETURN mode from process start and never
 * prints or ends the process.
 *
 * Rotation conventions (those of the toolkit):
 * - rotate_c(angle, axis) is the matrix that rotates the coordinate frame by
 *   angle about the axis (1 = x, 2 = y, 3 = z); applied to a fixed vector it
 *   turns the vector by -angle.
 * - A unit quaternion q = (cos(t/2), sin(t/2) * a) belongs to the matrix that
 *   turns vectors by the angle t about the unit axis a (right-hand rule), and
 *   q2m_c(qxq_c(p, q)) = q2m_c(p) * q2m_c(q).
 */

#ifdef __cplusplus
extern "C" {
#endif

typedef double SpiceDouble;
typedef int SpiceInt;
typedef int SpiceBoolean;
typedef char SpiceChar;
typedef const double ConstSpiceDouble;
typedef const int ConstSpiceInt;
typedef const char ConstSpiceChar;

#define SPICETRUE 1
#define SPICEFALSE 0

/* ---- Three-vectors ---------------------------------------------------- */

/** vout = v1 + v2 */
void vadd_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]);
/** vout = v1 - v2 */
void vsub_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]);
/** vout = s * v1 */
void vscl_c(SpiceDouble s, ConstSpiceDouble v1[3], SpiceDouble vout[3]);
/** vout = vin */
void vequ_c(ConstSpiceDouble vin[3], SpiceDouble vout[3]);
/** vout = -v1 */
void vminus_c(ConstSpiceDouble v1[3], SpiceDouble vout[3]);
/** The dot product of v1 and v2. */
SpiceDouble vdot_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3]);
/** vout = v1 x v2 */
void vcrss_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]);
/** The Euclidean length of v1, computed without overflow for large components. */
SpiceDouble vnorm_c(ConstSpiceDouble v1[3]);
/** The unit vector along v1; the zero vector gives the zero vector. */
void vhat_c(ConstSpiceDouble v1[3], SpiceDouble vout[3]);
/** The unit vector along v1 and the length of v1; the zero vector gives the zero vector and 0. */
void unorm_c(ConstSpiceDouble v1[3], SpiceDouble vout[3], SpiceDouble *vmag);
/** The unit vector along v1 x v2; parallel vectors give the zero vector. */
void ucrss_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]);
/** The angle between v1 and v2 in [0, pi], accurate also near 0 and pi; 0 when either is zero. */
SpiceDouble vsep_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3]);

/* ---- 3x3 matrices ------------------------------------------------------ */

/** mout = m1 * m2 */
void mxm_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble m2[3][3], SpiceDouble mout[3][3]);
/** mout = m1 * transpose(m2) */
void mxmt_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble m2[3][3], SpiceDouble mout[3][3]);
/** mout = transpose(m1) * m2 */
void mtxm_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble m2[3][3], SpiceDouble mout[3][3]);
/** vout = m * vin */
void mxv_c(ConstSpiceDouble m[3][3], ConstSpiceDouble vin[3], SpiceDouble vout[3]);
/** vout = transpose(m) * vin */
void mtxv_c(ConstSpiceDouble m[3][3], ConstSpiceDouble vin[3], SpiceDouble vout[3]);
/** mout = transpose(m1) */
void xpose_c(ConstSpiceDouble m1[3][3], SpiceDouble mout[3][3]);
/** matrix = the identity */
void ident_c(SpiceDouble matrix[3][3]);

/* ---- Coordinates ------------------------------------------------------- */

/**
 * Latitudinal to rectangular coordinates:
 * x = r cos(lon) cos(lat), y = r sin(lon) cos(lat), z = r sin(lat).
 */
void latrec_c(SpiceDouble radius, SpiceDouble longitude, SpiceDouble latitude,
              SpiceDouble rectan[3]);

/**
 * Rectangular to latitudinal coordinates: the distance from the origin, the
 * longitude in (-pi, pi] and the latitude in [-pi/2, pi/2]. A point on the z
 * axis has longitude 0; the origin has radius, longitude and latitude 0.
 */
void reclat_c(ConstSpiceDouble rectan[3], SpiceDouble *radius, SpiceDouble *longitude,
              SpiceDouble *latitude);

/* ---- Rotations --------------------------------------------------------- */

/**
 * The matrix that rotates the coordinate frame by angle (radians) about axis
 * iaxis (1 = x, 2 = y, 3 = z; other values are taken modulo 3, so 4 is x and
 * 0 is z).
 */
void rotate_c(SpiceDouble angle, SpiceInt iaxis, SpiceDouble mout[3][3]);

/**
 * The matrix r = [angle3]axis3 [angle2]axis2 [angle1]axis1, where [a]i is
 * rotate_c(a, i). Axis numbers outside 1 to 3 leave r unchanged.
 */
void eul2m_c(SpiceDouble angle3, SpiceDouble angle2, SpiceDouble angle1,
             SpiceInt axis3, SpiceInt axis2, SpiceInt axis1, SpiceDouble r[3][3]);

/**
 * The Euler angles of a rotation matrix: r = [angle3]axis3 [angle2]axis2
 * [angle1]axis1 (see eul2m_c). axis2 must differ from axis3 and axis1;
 * axis3 and axis1 may be equal. angle3 and angle1 lie in (-pi, pi]; angle2
 * lies in [0, pi] when axis3 equals axis1 and in [-pi/2, pi/2] otherwise.
 * When angle2 is at the end of its range that makes the decomposition
 * ambiguous, angle1 is 0 and angle3 carries the whole rotation about the
 * first axis. Axis numbers outside 1 to 3, or a middle axis equal to a
 * neighbour, signal SPICE(BADAXISNUMBERS) and leave the outputs unchanged.
 */
void m2eul_c(ConstSpiceDouble r[3][3], SpiceInt axis3, SpiceInt axis2, SpiceInt axis1,
             SpiceDouble *angle3, SpiceDouble *angle2, SpiceDouble *angle1);

/**
 * The unit quaternion of a rotation matrix, with a non-negative scalar part.
 * A matrix whose columns are not unit vectors or whose determinant is not 1
 * (each within 0.1) signals SPICE(NOTAROTATION) and leaves q unchanged.
 */
void m2q_c(ConstSpiceDouble r[3][3], SpiceDouble q[4]);

/**
 * The rotation matrix of a quaternion. A quaternion that is not of unit
 * length gives the matrix of the same quaternion scaled to unit length; the
 * zero quaternion gives the identity.
 */
void q2m_c(ConstSpiceDouble q[4], SpiceDouble r[3][3]);

/** The quaternion product qout = q1 * q2 (scalar parts first). */
void qxq_c(ConstSpiceDouble q1[4], ConstSpiceDouble q2[4], SpiceDouble qout[4]);

/* ---- Error state ------------------------------------------------------- */

/**
 * Gets or sets the error action: op "GET" copies the stored action into
 * action (lenout characters, terminator included); op "SET" stores action
 * ("ABORT", "REPORT", "RETURN", "IGNORE" or "DEFAULT"), one setting for the
 * process. The stored value is only reported back: the layer always works in
 * RETURN mode.
 */
void erract_c(ConstSpiceChar *op, SpiceInt lenout, SpiceChar *action);
/**
 * Gets or sets the error printing list ("NONE", "ALL", "SHORT", "LONG",
 * "EXPLAIN", "TRACEBACK", "DEFAULT") as erract_c does; the layer never prints.
 */
void errprt_c(ConstSpiceChar *op, SpiceInt lenout, SpiceChar *list);
/** True while the calling thread has an error pending. */
SpiceBoolean failed_c(void);
/** True when a routine should return at once: the calling thread has an error pending. */
SpiceBoolean return_c(void);
/**
 * The calling thread's pending error's message: option "SHORT" (at most 25
 * characters) or "LONG" (at most 1840), cut to lenout - 1 characters.
 */
void getmsg_c(ConstSpiceChar *option, SpiceInt lenout, SpiceChar *msg);
/** Clears the calling thread's pending error and its messages. */
void reset_c(void);
/** Records entry into a routine, for the traceback. */
void chkin_c(ConstSpiceChar *module);
/** Records the return from a routine. */
void chkout_c(ConstSpiceChar *module);
/** Sets the long message of the next error (ignored while one is pending). */
void setmsg_c(ConstSpiceChar *message);
/** Replaces the first marker (such as "#") in the long message by an integer. */
void errint_c(ConstSpiceChar *marker, SpiceInt number);
/** Replaces the first marker in the long message by a number ("1.0000000000000E+00"). */
void errdp_c(ConstSpiceChar *marker, SpiceDouble number);
/**
 * Signals an error with this short message and the long message set so far.
 * While an error is pending the first one stays and this call does nothing.
 */
void sigerr_c(ConstSpiceChar *message);

/* ---- Kernel pool ------------------------------------------------------- */

/**
 * Loads a kernel. Text kernels are read whole: the lines after
 * "\begindata" up to "\begintext" hold assignments "NAME = value" and
 * "NAME += value" (appending), a value being one item or a parenthesised list
 * of items separated by blanks or commas; items are numbers (with E or D
 * exponents), quoted strings ('' stands for a quote) or "@" dates (seconds
 * past J2000 with every day 86400 s long). Lines may end in CR-LF. A kernel
 * is loaded whole or not at all: a malformed one leaves an error naming the
 * file and line pending. Loading a loaded file again reads it anew as the
 * newest kernel and counts a further load; the earlier copy stays in use
 * until the new read has succeeded, so a failing read changes nothing.
 */
void furnsh_c(ConstSpiceChar *file);
/**
 * Undoes one load of a kernel loaded under this name. When every load of it
 * has been undone, the pool is as if the kernel had never been loaded
 * (earlier definitions come back; pdpool_c values stay); until then the
 * kernel stays for its other users. An unknown name is ignored.
 */
void unload_c(ConstSpiceChar *file);
/**
 * Unloads every kernel, text and binary, and empties the pool, pdpool_c
 * values included.
 */
void kclear_c(void);
/**
 * The number of loaded kernels of the kinds in kind: blank-separated words in
 * any case ("TEXT", "SPK", "CK", ..., or "ALL").
 */
void ktotal_c(ConstSpiceChar *kind, SpiceInt *count);
/**
 * The which-th (0-based, in load order) loaded kernel of the kinds: its file
 * name, type ("TEXT" for text kernels), source ("" when loaded directly) and
 * handle (0 for text kernels), each text cut to its buffer length.
 */
void kdata_c(SpiceInt which, ConstSpiceChar *kind, SpiceInt fillen, SpiceInt typlen,
             SpiceInt srclen, SpiceChar *file, SpiceChar *filtyp, SpiceChar *source,
             SpiceInt *handle, SpiceBoolean *found);
/** Type, source and handle of the kernel loaded under the name, as kdata_c gives them. */
void kinfo_c(ConstSpiceChar *file, SpiceInt typlen, SpiceInt srclen, SpiceChar *filtyp,
             SpiceChar *source, SpiceInt *handle, SpiceBoolean *found);
/**
 * Up to room numeric values of a variable from index start (0-based). found
 * is false, and n 0, when the variable is absent, holds strings, or start is
 * at or beyond its count.
 */
void gdpool_c(ConstSpiceChar *name, SpiceInt start, SpiceInt room, SpiceInt *n,
              SpiceDouble *values, SpiceBoolean *found);
/** As gdpool_c, the values rounded to integers. */
void gipool_c(ConstSpiceChar *name, SpiceInt start, SpiceInt room, SpiceInt *n,
              SpiceInt *ivals, SpiceBoolean *found);
/**
 * As gdpool_c for string values: cvals is an array of room strings of lenout
 * characters each (terminator included); longer values are cut.
 */
void gcpool_c(ConstSpiceChar *name, SpiceInt start, SpiceInt room, SpiceInt lenout,
              SpiceInt *n, void *cvals, SpiceBoolean *found);
/**
 * All numeric values of "BODY<body>_<item>" into values (which must have room
 * for them); an absent variable signals SPICE(KERNELVARNOTFOUND) and gives
 * dim 0.
 */
void bodvar_c(SpiceInt body, ConstSpiceChar *item, SpiceInt *dim, SpiceDouble *values);
/** Puts n numbers into the pool under the name, replacing its values. */
void pdpool_c(ConstSpiceChar *name, SpiceInt n, ConstSpiceDouble *dvals);

/* ---- Names ------------------------------------------------------------- */

/**
 * The code of a body name: names from the pool's NAIF_BODY_NAME and
 * NAIF_BODY_CODE first (the last definition of a name wins), then the
 * toolkit's built-in names of the Sun, the barycentres, planets and common
 * satellites. Case and repeated blanks are ignored.
 */
void bodn2c_c(ConstSpiceChar *name, SpiceInt *code, SpiceBoolean *found);
/** True when the strings are equal ignoring case and every blank. */
SpiceBoolean eqstr_c(ConstSpiceChar *a, ConstSpiceChar *b);

/* ---- Time -------------------------------------------------------------- */

/**
 * Ephemeris seconds past J2000 (TDB) of a time text. The forms read:
 * - calendar dates "1999-03-21", "1999 3 21", "1999-MAR-21", "MARCH 21, 1999"
 *   and "21 MAR 1999" (month names in full or from three letters, any case;
 *   the year has three digits or more);
 * - day-of-year dates "1999-080" (a three-digit day);
 * - each optionally followed ("T", "/" or blanks between) by a time of day
 *   "HH:MM", "HH:MM:SS" or "HH:MM:SS.fff" (a fraction on the last field
 *   only; 60 seconds on a day that ends in a leap second) and a final "Z";
 * - Julian dates "JD 2451545.0", "2451545.0 JD", "JDTDB 2451545.0",
 *   "JDTDT ...";
 * - a time-system word "UTC", "TDB" or "TDT" anywhere (UTC when none).
 * Dates are of the proleptic Gregorian calendar, years 1 to 9999. UTC and
 * TDT need a loaded leap-second kernel (SPICE(NOLEAPSECONDS) otherwise);
 * text of another form signals SPICE(UNPARSEDTIME). et is left unchanged
 * on failure.
 */
void str2et_c(ConstSpiceChar *str, SpiceDouble *et);
/** As str2et_c for UTC texts only: a TDB or TDT time signals SPICE(INVALIDTIMESTRING). */
void utc2et_c(ConstSpiceChar *utcstr, SpiceDouble *et);
/**
 * Writes the UTC time of et by a picture: "YYYY" (four digits), "MM", "DD",
 * "DOY" (three digits), "HR", "MN", "SC" (two digits each; a leap second is
 * 60), "SC." followed by one to nine "#" for decimals, other characters as
 * they are; "::RND" rounds the time to the finest field of the picture
 * (carrying into the fields above), "::TRUNC" (the default) truncates, and
 * "::UTC" changes nothing. The text is cut to lenout - 1 characters.
 */
void timout_c(SpiceDouble et, ConstSpiceChar *pictur, SpiceInt lenout, SpiceChar *output);

/* ---- More vectors and matrices ---------------------------------------- */

/** The component of a perpendicular to b; a itself when b is zero. */
void vperp_c(ConstSpiceDouble a[3], ConstSpiceDouble b[3], SpiceDouble p[3]);
/** The unit vector along a vector of ndim components; zero gives zero. */
void vhatg_c(ConstSpiceDouble *v1, SpiceInt ndim, SpiceDouble *vout);
/** The distance between two vectors of ndim components. */
SpiceDouble vdistg_c(ConstSpiceDouble *v1, ConstSpiceDouble *v2, SpiceInt ndim);
/** vout = m1 * v2 for a row-major nrow1 x nc1r2 matrix; vout may be v2. */
void mxvg_c(const void *m1, const void *v2, SpiceInt nrow1, SpiceInt nc1r2, void *vout);
/** mout = transpose(m1) of a 6x6 matrix. */
void xpose6_c(ConstSpiceDouble m1[6][6], SpiceDouble mout[6][6]);
/** The determinant of a 3x3 matrix. */
SpiceDouble det_c(ConstSpiceDouble m1[3][3]);
/** mout = rotate_c(angle, iaxis) * m1: m1 followed by a frame rotation. */
void rotmat_c(ConstSpiceDouble m1[3][3], SpiceDouble angle, SpiceInt iaxis,
              SpiceDouble mout[3][3]);
/**
 * The matrix that turns vectors by angle about axis (right-hand rule); the
 * zero axis gives the identity.
 */
void axisar_c(ConstSpiceDouble axis[3], SpiceDouble angle, SpiceDouble r[3][3]);
/**
 * The unit axis and angle in [0, pi] of a rotation matrix (the reverse of
 * axisar_c), accurate near 0 and pi; the identity gives the z axis and 0. A
 * matrix that is not a rotation signals SPICE(NOTAROTATION) as m2q_c does.
 */
void raxisa_c(ConstSpiceDouble matrix[3][3], SpiceDouble axis[3], SpiceDouble *angle);
/** 2 pi. */
SpiceDouble twopi_c(void);
/** The largest double. */
SpiceDouble dpmax_c(void);
/** number clamped to the interval between end1 and end2 (in either order). */
SpiceDouble brcktd_c(SpiceDouble number, SpiceDouble end1, SpiceDouble end2);
/** The 0-based indices that order array increasingly (equal values in their order). */
void orderd_c(ConstSpiceDouble *array, SpiceInt ndim, SpiceInt *iorder);
/** Reorders array in place by 0-based indices: array[i] = old array[iorder[i]]. */
void reordd_c(ConstSpiceInt *iorder, SpiceInt ndim, SpiceDouble *array);
/**
 * Rectangular to range, right ascension in [0, 2 pi) and declination in
 * [-pi/2, pi/2]; on the z axis the right ascension is 0, at the origin all 0.
 */
void recrad_c(ConstSpiceDouble rectan[3], SpiceDouble *range, SpiceDouble *ra,
              SpiceDouble *dec);
/** Range, right ascension and declination to rectangular coordinates. */
void radrec_c(SpiceDouble range, SpiceDouble ra, SpiceDouble dec, SpiceDouble rectan[3]);
/**
 * Where the ray from positn along u meets the ellipsoid x^2/a^2 + y^2/b^2 +
 * z^2/c^2 = 1: from outside the first crossing ahead, from inside (or on
 * the surface) the point where the ray leaves. found is false when the ray
 * misses. A zero u signals SPICE(ZEROVECTOR), a non-positive axis
 * SPICE(BADAXISLENGTH).
 */
void surfpt_c(ConstSpiceDouble positn[3], ConstSpiceDouble u[3], SpiceDouble a, SpiceDouble b,
              SpiceDouble c, SpiceDouble point[3], SpiceBoolean *found);
/** Copies ndim doubles (arguments by address, as the toolkit's internal routines). */
int moved_(SpiceDouble *arrfrm, SpiceInt *ndim, SpiceDouble *arrto);

/* ---- DAF files --------------------------------------------------------- */

/*
 * SPK, CK and binary PCK files (ID words "DAF/SPK", "DAF/CK", "DAF/PCK", byte
 * order "LTL-IEEE" or "BIG-IEEE") are loaded by furnsh_c beside text kernels;
 * kinfo_c and kdata_c give them their handle and the type "SPK", "CK" or
 * "PCK". A damaged file (a record, count or address beyond its end, summary
 * sizes that are not valid, a summary chain that loops) is not loaded and
 * leaves an error naming it pending. Each thread has its own current search
 * and its own positions in the files' arrays and comment areas, so threads
 * may search and read one file at once.
 */

/** Begins a forward search of the arrays of the DAF file under the handle. */
void dafbfs_c(SpiceInt handle);
/** Finds the next array of the current search; found is false after the last. */
void daffna_c(SpiceBoolean *found);
/** Continues the search of the file under the handle where it stood. */
void dafcs_c(SpiceInt handle);
/** The packed summary of the search's current array (ND + (NI + 1) / 2 doubles). */
void dafgs_c(SpiceDouble sum[]);
/** Unpacks a summary into its nd doubles and ni integers. */
void dafus_c(ConstSpiceDouble sum[], SpiceInt nd, SpiceInt ni, SpiceDouble dc[], SpiceInt ic[]);
/** The doubles at the addresses begin to end (1-based, inclusive) of the file. */
void dafgda_c(SpiceInt handle, SpiceInt begin, SpiceInt end, SpiceDouble *data);
/**
 * Reads up to bufsiz lines of the file's comment area into buffer (bufsiz
 * lines of buffln characters, terminator included; longer lines are cut).
 * Each call goes on where the thread's last one stopped; done is true when
 * the area's end was reached, and the next call then starts again at the
 * first line.
 */
void dafec_c(SpiceInt handle, SpiceInt bufsiz, SpiceInt buffln, SpiceInt *n, void *buffer,
             SpiceBoolean *done);

/* ---- Ephemerides --------------------------------------------------------- */

/**
 * The state (km, km/s) of the target relative to the observer at et in the
 * frame ref ("J2000", "B1950" or "ECLIPJ2000"), from the loaded SPK files (types 2 and
 * 3), and the one-way light time. Segments are searched last loaded first,
 * and within a file last first; the target's chain of segment centres is
 * joined with the observer's at their first common body. abcorr is "NONE",
 * "LT" (one light-time iteration: the target at et - lt, the velocity
 * including the rate of the light time) or "LT+S" (LT, then the position
 * turned by first-order stellar aberration of the observer's velocity
 * relative to the solar-system barycentre; the velocity is that of "LT").
 * The corrections need both chains to reach the barycentre (code 0).
 */
void spkez_c(SpiceInt targ, SpiceDouble et, ConstSpiceChar *ref, ConstSpiceChar *abcorr,
             SpiceInt obs, SpiceDouble starg[6], SpiceDouble *lt);
/**
 * The position alone, as spkez_c gives it; segments whose frame has a
 * rotation but no state transformation to J2000 serve here.
 */
void spkezp_c(SpiceInt targ, SpiceDouble et, ConstSpiceChar *ref, ConstSpiceChar *abcorr,
              SpiceInt obs, SpiceDouble ptarg[3], SpiceDouble *lt);

/* ---- Spacecraft clocks ---------------------------------------------------- */

/*
 * Type 1 clocks of the spacecraft sc, from the clock kernel's variables for
 * the clock |sc|. Ticks (encoded clock) count the last field's units from the
 * start of the first partition through all partitions. A clock text is
 * "[p/]f1[d f2 ...]" with the delimiters . : - , or blanks; missing trailing
 * fields are their offsets.
 */

/** Ephemeris time of a clock text. */
void scs2e_c(SpiceInt sc, ConstSpiceChar *sclkch, SpiceDouble *et);
/** Ephemeris time of an encoded clock value (ticks). */
void sct2e_c(SpiceInt sc, SpiceDouble sclkdp, SpiceDouble *et);
/** Encoded clock value (ticks, continuous) of an ephemeris time. */
void sce2c_c(SpiceInt sc, SpiceDouble et, SpiceDouble *sclkdp);

/* ---- More vectors, matrices and constants ------------------------------ */

/**
 * The rotation matrix whose row indexa (1 to 3) is the unit vector of axdef
 * and in whose rows indexa and indexp plndef lies, with a positive component
 * along row indexp. Bad indices signal SPICE(BADINDEX), equal ones
 * SPICE(UNDEFINEDFRAME), parallel or zero vectors SPICE(DEPENDENTVECTORS);
 * mout is then left alone.
 */
void twovec_c(ConstSpiceDouble axdef[3], SpiceInt indexa, ConstSpiceDouble plndef[3],
              SpiceInt indexp, SpiceDouble mout[3][3]);
/**
 * The state transformation [rot 0; d(rot)/dt rot] of a rotation from frame 1
 * to frame 2 and the angular velocity av of frame 2 relative to frame 1,
 * given in frame 1: d(rot)/dt = -rot [av]x.
 */
void rav2xf_c(ConstSpiceDouble rot[3][3], ConstSpiceDouble av[3], SpiceDouble xform[6][6]);
/** The rotation and angular velocity of a state transformation, rav2xf_c's inverse. */
void xf2rav_c(ConstSpiceDouble xform[6][6], SpiceDouble rot[3][3], SpiceDouble av[3]);

/* ---- Reference frames ---------------------------------------------------- */

/*
 * Frames: the built-in inertial frames J2000 (1) and ECLIPJ2000 (17), the
 * built-in body-fixed frames IAU_<body> of the built-in bodies (codes 10010
 * and up), and the frames of frame kernels (FRAME_<name> = code with
 * FRAME_<code>_NAME, _CLASS, _CLASS_ID and _CENTER). Classes: 1 inertial,
 * 2 body-fixed from the text PCK's BODY<id>_POLE_RA, _POLE_DEC and _PM
 * (with BODY<bary>_NUT_PREC_ANGLES and BODY<id>_NUT_PREC_RA, _DEC, _PM),
 * 3 CK pointing, 4 fixed offsets (TK), 5 dynamic (not supported).
 *
 * An unknown frame signals SPICE(UNKNOWNFRAME); a frame without data at the
 * time (no pointing, no pole) SPICE(NOFRAMECONNECT) or
 * SPICE(KERNELVARNOTFOUND).
 */

/** The code of a frame name (any case); 0 when unknown. */
void namfrm_c(ConstSpiceChar *frname, SpiceInt *frcode);
/** Centre, class and class id of a frame code; found is false for an unknown code. */
void frinfo_c(SpiceInt frcode, SpiceInt *cent, SpiceInt *frclss, SpiceInt *clssid,
              SpiceBoolean *found);
/**
 * The body-fixed frame of a body: OBJECT_<id>_FRAME or OBJECT_<name>_FRAME
 * (a frame code or name), else the built-in IAU frame of the body.
 */
void cidfrm_c(SpiceInt cent, SpiceInt lenout, SpiceInt *frcode, SpiceChar *frname,
              SpiceBoolean *found);
/** The rotation (row-major) that turns vectors of frame from into frame to at et. */
void pxform_c(ConstSpiceChar *from, ConstSpiceChar *to, SpiceDouble et,
              SpiceDouble rotate[3][3]);
/** The rotation (row-major) from frame ref to the body-fixed frame of the body's pole model. */
void tipbod_c(ConstSpiceChar *ref, SpiceInt body, SpiceDouble et, SpiceDouble tipm[3][3]);

/*
 * Routines of the frame system called by address. Their 3x3 and 6x6 matrices
 * are column-major (element (i, j) at index i + n j).
 */

/** The rotation from frame1 to frame2 at et. */
void refchg_(SpiceInt *frame1, SpiceInt *frame2, SpiceDouble *et, SpiceDouble *rotate);
/**
 * The state transformation from frame1 to frame2 at et. Fails, with an error
 * pending, when a frame of the way has no rate (a CK without angular velocity).
 */
void frmchg_(SpiceInt *frame1, SpiceInt *frame2, SpiceDouble *et, SpiceDouble *xform);
/**
 * The fixed-offset frame of class id: the rotation from it to the frame it is
 * relative to (TKFRAME_<id>_RELATIVE, by _SPEC "MATRIX" with _MATRIX in column
 * order, "ANGLES" with three _ANGLES, _AXES and _UNITS ("DEGREES", "RADIANS",
 * "ARCMINUTES", "ARCSECONDS", "HOURANGLE", "MINUTEANGLE", "SECONDANGLE"),
 * the rotation being [angle1]axis1 [angle2]axis2 [angle3]axis3 in rotate_c's
 * sense, or "QUATERNION" with _Q, whose q2m_c is the rotation from the
 * relative frame into this one). found is false when the frame has no
 * definition; a malformed definition leaves an error pending.
 */
void tkfram_(SpiceInt *id, SpiceDouble *rot, SpiceInt *frame, SpiceBoolean *found);
/**
 * The pointing of CK instrument inst at et from type 3 segments, the last
 * loaded file and its last segment first: the rotation from the instrument
 * frame to the segment's reference frame ref (the clock is inst / 1000).
 * found is false when no segment has pointing at et.
 */
void ckfrot_(SpiceInt *inst, SpiceDouble *et, SpiceDouble *rotate, SpiceInt *ref,
             SpiceBoolean *found);
/** Dynamic frames are not supported: signals SPICE(NODYNAMICFRAMES), basfrm 0. */
void zzdynrot_(SpiceInt *infram, SpiceInt *center, SpiceDouble *et, SpiceDouble *rotate,
               SpiceInt *basfrm);
/** The derivative of rotate_c(angle, iaxis) with respect to the angle. */
void drotat_(SpiceDouble *angle, SpiceInt *iaxis, SpiceDouble *dmout);
/** The inverse of a state transformation: [R 0; D R] gives [R^T 0; D^T R^T]. */
void invstm_(SpiceDouble *mat, SpiceDouble *invmat);

#ifdef __cplusplus
}
#endif

#endif
