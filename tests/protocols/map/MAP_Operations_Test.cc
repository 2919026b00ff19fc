/* The local codes of the MAP and SS operation and error modules, read from
 * the generated constants after module start-up, against 3GPP TS 29.002
 * clause 17.5 and TS 24.080 clauses 4.5 and 4.6. */

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../fuzz/DezudFuzz.hh"
#include "MAP_CallHandlingOperations.hh"
#include "MAP_Group_Call_Operations.hh"
#include "MAP_LocationServiceOperations.hh"
#include "MAP_MobileServiceOperations.hh"
#include "MAP_OperationAndMaintenanceOperations.hh"
#include "MAP_ShortMessageServiceOperations.hh"
#include "MAP_SupplementaryServiceOperations.hh"
#include "SS_Errors.hh"
#include "SS_Operations.hh"

namespace {

using Remote__Operations__Information__Objects::Code;

// The module constants are assigned by module start-up, as in a test
// executable.
struct Runtime : ::testing::Environment {
	// GoogleTest calls this once before the first test body, so the tables built inside the tests
	// refer to constants that already have their values.
	void SetUp() override { dezud_fuzz_init(); }
};
// The initializer registers the environment before main runs the tests. GoogleTest takes ownership
// of the Runtime object, so nothing here deletes it.
const auto *const runtime = ::testing::AddGlobalTestEnvironment(new Runtime);

// One row of an expectation table: the name shown on failure, the generated constant and the
// number it should carry.
struct Op {
	const char *name;
	// A reference, not a copy: the check reads the module constant itself, which has static
	// lifetime and so outlives the table.
	const Code &code;
	int local;
};

// Builds a row from one identifier, so the printed name and the constant cannot drift apart.
// OP(ms, updateLocation, 2) gives { "updateLocation", ms::updateLocation_operationCode, 2 }. Names
// keep the double underscore of the C++ form, as in noteMM__Event.
#define OP(ns, id, n) { #id, ns::id##_operationCode, n }

// The namespace aliases stand for the seven MAP operation modules, and each row must name the
// module that defines its constant, or it does not compile.
std::vector<Op> map_operations()
{
	namespace ms = MAP__MobileServiceOperations;
	namespace om = MAP__OperationAndMaintenanceOperations;
	namespace ch = MAP__CallHandlingOperations;
	namespace ss = MAP__SupplementaryServiceOperations;
	namespace sm = MAP__ShortMessageServiceOperations;
	namespace gr = MAP__Group__Call__Operations;
	namespace lcs = MAP__LocationServiceOperations;
	// Rows are grouped by module, not sorted by code. The check does not depend on the order, but
	// the number of rows is compared in the test, so adding or removing one means changing that
	// count too.
	return {
		OP(ms, updateLocation, 2), OP(ms, cancelLocation, 3), OP(ms, purgeMS, 67),
		OP(ms, sendIdentification, 55), OP(ms, updateGprsLocation, 23),
		OP(ms, provideSubscriberInfo, 70), OP(ms, anyTimeInterrogation, 71),
		OP(ms, anyTimeSubscriptionInterrogation, 62), OP(ms, anyTimeModification, 65),
		OP(ms, noteSubscriberDataModified, 5), OP(ms, prepareHandover, 68),
		OP(ms, sendEndSignal, 29), OP(ms, processAccessSignalling, 33),
		OP(ms, forwardAccessSignalling, 34), OP(ms, prepareSubsequentHandover, 69),
		OP(ms, sendAuthenticationInfo, 56), OP(ms, authenticationFailureReport, 15),
		OP(ms, checkIMEI, 43), OP(ms, insertSubscriberData, 7), OP(ms, deleteSubscriberData, 8),
		OP(ms, reset, 37), OP(ms, forwardCheckSS__Indication, 38), OP(ms, restoreData, 57),
		OP(ms, sendRoutingInfoForGprs, 24), OP(ms, failureReport, 25),
		OP(ms, noteMsPresentForGprs, 26), OP(ms, noteMM__Event, 89),
		OP(ss, registerSS, 10), OP(ss, eraseSS, 11), OP(ss, activateSS, 12), OP(ss, deactivateSS, 13),
		OP(ss, interrogateSS, 14), OP(ss, processUnstructuredSS__Request, 59),
		OP(ss, unstructuredSS__Request, 60), OP(ss, unstructuredSS__Notify, 61),
		OP(ss, getPassword, 18), OP(ss, registerPassword, 17), OP(ss, ss__InvocationNotification, 72),
		OP(ss, registerCC__Entry, 76), OP(ss, eraseCC__Entry, 77),
		OP(ch, sendRoutingInfo, 22), OP(ch, provideRoamingNumber, 4), OP(ch, resumeCallHandling, 6),
		OP(ch, setReportingState, 73), OP(ch, statusReport, 74), OP(ch, remoteUserFree, 75),
		OP(ch, ist__Alert, 87), OP(ch, ist__Command, 88), OP(ch, releaseResources, 20),
		OP(sm, sendRoutingInfoForSM, 45), OP(sm, mo__ForwardSM, 46), OP(sm, mt__ForwardSM, 44),
		OP(sm, reportSM__DeliveryStatus, 47), OP(sm, alertServiceCentre, 64),
		OP(sm, informServiceCentre, 63), OP(sm, readyForSM, 66), OP(sm, mt__ForwardSM__VGCS, 21),
		OP(gr, prepareGroupCall, 39), OP(gr, sendGroupCallEndSignal, 40),
		OP(gr, processGroupCallSignalling, 41), OP(gr, forwardGroupCallSignalling, 42),
		OP(gr, sendGroupCallInfo, 84),
		OP(om, activateTraceMode, 50), OP(om, deactivateTraceMode, 51), OP(om, sendIMSI, 58),
		OP(lcs, sendRoutingInfoForLCS, 85), OP(lcs, provideSubscriberLocation, 83),
		OP(lcs, subscriberLocationReport, 86),
	};
}

// These rows cover the codes 109 to 126 without a gap, plus 16 and 19, which makes the 20 that the
// test expects.
std::vector<Op> ss_operations()
{
	namespace so = SS__Operations;
	return {
		OP(so, processUnstructuredSS__Data, 19), OP(so, notifySS, 16), OP(so, forwardChargeAdvice, 125),
		OP(so, forwardCUG__Info, 120), OP(so, buildMPTY, 124), OP(so, holdMPTY, 123),
		OP(so, retrieveMPTY, 122), OP(so, splitMPTY, 121), OP(so, explicitCT, 126),
		OP(so, accessRegisterCCEntry, 119), OP(so, callDeflection, 117), OP(so, userUserService, 118),
		OP(so, lcs__LocationNotification, 116), OP(so, lcs__MOLR, 115),
		OP(so, lcs__AreaEventRequest, 114), OP(so, lcs__AreaEventReport, 113),
		OP(so, lcs__AreaEventCancellation, 112), OP(so, lcs__PeriodicLocationRequest, 111),
		OP(so, lcs__LocationUpdate, 110), OP(so, lcs__PeriodicLocationCancellation, 109),
	};
}

// Shared by the operation and error tests, since both kinds of constant have the type Code.
void expect_local_codes(const std::vector<Op> &ops)
{
	for (const Op &op : ops) {
		// The two ASSERT checks leave this function at the first code that is unbound or not a
		// local one, because its number could not be compared. A wrong number is only an EXPECT
		// failure, so the remaining rows are still checked.
		ASSERT_TRUE(op.code.is_bound()) << op.name;
		ASSERT_EQ(op.code.get_selection(), Code::ALT_local) << op.name;
		EXPECT_EQ(static_cast<int>(op.code.local()), op.local) << op.name;
	}
}

TEST(MapOperations, EveryOperationHasItsLocalCode)
{
	const auto ops = map_operations();
	// Catches a row lost from or added to the table, which the loop over the rows could not notice
	// by itself.
	EXPECT_EQ(ops.size(), 68u);
	expect_local_codes(ops);
}

TEST(SsOperations, EveryOperationHasItsLocalCode)
{
	const auto ops = ss_operations();
	EXPECT_EQ(ops.size(), 20u);
	expect_local_codes(ops);
}

TEST(SsErrors, EveryErrorHasItsLocalCode)
{
	namespace se = SS__Errors;
	// Written out by hand because OP appends _operationCode, while these constants end in
	// _errorCode. Errors are numbered separately from operations: 126 is an error here and also
	// the operation explicitCT, so the two lists stay apart.
	const std::vector<Op> errors = {
		{ "resourcesNotAvailable", se::resourcesNotAvailable_errorCode, 127 },
		{ "maxNumberOfMPTY-ParticipantsExceeded", se::maxNumberOfMPTY__ParticipantsExceeded_errorCode, 126 },
		{ "invalidDeflectedToNumber", se::invalidDeflectedToNumber_errorCode, 125 },
		{ "specialServiceCode", se::specialServiceCode_errorCode, 124 },
		{ "deflectionToServedSubscriber", se::deflectionToServedSubscriber_errorCode, 123 },
		{ "rejectedByNetwork", se::rejectedByNetwork_errorCode, 122 },
		{ "rejectedByUser", se::rejectedByUser_errorCode, 121 },
	};
	expect_local_codes(errors);
}

// RETURN RESULT TRUE on operations that report success without a result.
TEST(Operations, ReturnResultFlagsAreSet)
{
	// These flags are module constants as well, so this test also relies on the start-up done by
	// Runtime.
	EXPECT_TRUE(static_cast<bool>(MAP__SupplementaryServiceOperations::unstructuredSS__Notify_returnResult));
	EXPECT_TRUE(static_cast<bool>(MAP__ShortMessageServiceOperations::alertServiceCentre_returnResult));
	EXPECT_TRUE(static_cast<bool>(SS__Operations::lcs__PeriodicLocationCancellation_returnResult));
	EXPECT_TRUE(static_cast<bool>(SS__Operations::explicitCT_returnResult));
}

}  // namespace
