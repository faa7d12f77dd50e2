#pragma once
// dtStatus: the 32-bit result word of the navigation core. Bit 31 failure, bit 30 success, bit 29 in
// progress; the low bits give details.

typedef unsigned int dtStatus;

static const dtStatus DT_FAILURE = 1u << 31;
static const dtStatus DT_SUCCESS = 1u << 30;
static const dtStatus DT_IN_PROGRESS = 1u << 29;

static const dtStatus DT_WRONG_MAGIC = 1u << 0;
static const dtStatus DT_WRONG_VERSION = 1u << 1;
static const dtStatus DT_OUT_OF_MEMORY = 1u << 2;
static const dtStatus DT_INVALID_PARAM = 1u << 3;
static const dtStatus DT_BUFFER_TOO_SMALL = 1u << 4;
static const dtStatus DT_OUT_OF_NODES = 1u << 5;
static const dtStatus DT_PARTIAL_RESULT = 1u << 6;
static const dtStatus DT_OFFMESH_NOT_BOUND = 1u << 7;

inline bool dtStatusFailed(dtStatus status) { return (status & DT_FAILURE) != 0; }
inline bool dtStatusSucceed(dtStatus status) { return (status & DT_SUCCESS) != 0; }
inline bool dtStatusInProgress(dtStatus status) { return (status & DT_IN_PROGRESS) != 0; }
inline bool dtStatusDetail(dtStatus status, dtStatus detail) { return (status & detail) != 0; }
