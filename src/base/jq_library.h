#pragma once
// libjq, loaded when the first --jq filter runs rather than at start-up, like libcurl: runs
// without a filter never pay for it.
#include <jq.h>
#include <jv.h>

// jv.h defines a static jv_is_valid that calls jv_get_kind directly; an unoptimised build keeps
// that body, and nothing links jv_get_kind (the library is loaded at run time, and every call
// goes through JqLibrary). A weak reference lets such builds link; it is never called.
jv_kind jv_get_kind(jv) __attribute__((weak));

namespace vorl::base {

/// The libjq entry points the filter uses.
struct JqLibrary {
  jq_state* (*init)();
  void (*set_error_cb)(jq_state*, jq_msg_cb, void*);
  int (*compile)(jq_state*, const char*);
  void (*start)(jq_state*, jv, int);
  jv (*next)(jq_state*);
  void (*teardown)(jq_state**);
  jv_kind (*get_kind)(jv);
  jv (*copy)(jv);
  void (*free)(jv);
  jv (*invalid_get_msg)(jv);
  int (*invalid_has_msg)(jv);
  int (*string_length_bytes)(jv);
  const char* (*string_value)(jv);
  jv (*dump_string)(jv, int);
  jv (*parse_sized)(const char*, int);
};

/// The loaded library; throws base::Error when it cannot be loaded.
const JqLibrary& jqLibrary();

}  // namespace vorl::base
