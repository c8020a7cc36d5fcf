#pragma once

// Taking the records of an incoming alarm message over: the one way in which both alarm tables
// make the records of a repeated list their own.

#include <google/protobuf/repeated_ptr_field.h>

#include <boost/container/small_vector.hpp>
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <memory>

namespace tqx_app {
namespace app_fbd {

// The records released from one message, each owned by a plain pointer until it is shared. Room
// for one record inside, so that a message of one alarm, the most frequent kind, costs no
// allocation for the list.
template <class TRecord>
using TReleasedRecords = boost::container::small_vector<std::unique_ptr<TRecord>, 1>;

// The records taken out of one message into shared pointers.
template <class TRecord>
using TTakenRecords = boost::container::small_vector<boost::shared_ptr<TRecord>, 1>;

// Releases every record of rList, in the list's order, and leaves rList empty.
//
// Each record is released from the list, never wrapped in place: a list that lives on a protobuf
// arena owns no heap object, and its release hands out a heap copy that the caller owns, while
// the element itself stays the arena's and dies with it.
//
// At every moment each record has exactly one owner, the list (or its arena) or one pointer, also
// when an allocation throws: the list then still owns the records not yet released, and those
// released die with the partial result.
template <class TRecord>
TReleasedRecords<TRecord> releaseRecords(google::protobuf::RepeatedPtrField<TRecord>& rList) {
  TReleasedRecords<TRecord> vecRecords(static_cast<std::size_t>(rList.size()));
  for (int i = rList.size() - 1; i >= 0; --i) {
    vecRecords[static_cast<std::size_t>(i)].reset(rList.ReleaseLast());
  }
  return vecRecords;
}

// Takes every record out of rList into owning shared pointers, in the list's order, and leaves
// rList empty. Each count is made from the plain record pointer, the smallest kind (one fewer word
// than a count that keeps a deleter); a record whose count could not be made is deleted by the
// pointer's constructor, and the records not yet shared die with their plain pointers.
template <class TRecord>
TTakenRecords<TRecord> takeRecords(google::protobuf::RepeatedPtrField<TRecord>& rList) {
  TReleasedRecords<TRecord> vecReleased = releaseRecords(rList);
  TTakenRecords<TRecord> vecRecords(vecReleased.size());
  for (std::size_t i = 0; i < vecReleased.size(); ++i) {
    vecRecords[i] = boost::shared_ptr<TRecord>(vecReleased[i].release());
  }
  return vecRecords;
}

}  // namespace app_fbd
}  // namespace tqx_app
