#pragma once

// Taking the records of an incoming alarm message over: the one way in which both alarm tables
// make the records of a repeated list their own.

#include <google/protobuf/repeated_ptr_field.h>

#include <boost/container/small_vector.hpp>
#include <boost/shared_ptr.hpp>

namespace tqx_app {
namespace app_fbd {

// The records taken out of one message. Room for one record inside, so that a message of one
// alarm, the most frequent kind, costs no allocation for the list.
template <class TRecord>
using TTakenRecords = boost::container::small_vector<boost::shared_ptr<TRecord>, 1>;

// Takes every record out of rList into owning shared pointers, in the list's order, and leaves
// rList empty. fnOwn makes the owning pointer of one record released from the list; should it fail,
// it deletes the record before the exception passes on, as boost::shared_ptr's constructors do.
//
// Each record is released from the list, never wrapped in place: a list that lives on a protobuf
// arena owns no heap object, and its release hands out a heap copy that the caller owns, while
// the element itself stays the arena's and dies with it.
//
// At every moment each record has exactly one owner, the list (or its arena) or one pointer, also
// when an allocation throws: the list then still owns the records not yet taken, a record whose
// count could not be made is deleted by fnOwn, and those taken die with the partial result.
template <class TRecord, class TOwn>
TTakenRecords<TRecord> takeRecords(google::protobuf::RepeatedPtrField<TRecord>& rList, TOwn fnOwn) {
  TTakenRecords<TRecord> vecRecords(static_cast<std::size_t>(rList.size()));
  for (int i = rList.size() - 1; i >= 0; --i) {
    vecRecords[static_cast<std::size_t>(i)] = fnOwn(rList.ReleaseLast());
  }
  return vecRecords;
}

// As above, each record owned by a plain count: made from the plain record pointer, the smallest
// kind (one fewer word than a count that keeps a deleter).
template <class TRecord>
TTakenRecords<TRecord> takeRecords(google::protobuf::RepeatedPtrField<TRecord>& rList) {
  return takeRecords(rList, [](TRecord* pRecord) { return boost::shared_ptr<TRecord>(pRecord); });
}

}  // namespace app_fbd
}  // namespace tqx_app
