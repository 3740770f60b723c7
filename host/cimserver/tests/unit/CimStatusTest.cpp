// The error a provider status becomes, while the server runs and once it
// stops.
#include "CimStatus.h"

#include <NamedEvent.h>
#include <SMIS_RequestContext.h>
#include <SMIS_UnansweredCommand.h>

#include <cimple/Provider.h>

#include <gtest/gtest.h>

namespace cimserver {
namespace {

bool says(const CimError& e, const std::string& text)
{
    return e.description.find(text) != std::string::npos;
}

// Once the stop is under way a failure says so, except a change whose
// command was sent and never answered: that one still tells the client the
// array may have carried it out.
TEST(CimStatus, AStoppingServerSaysSoButNeverHidesAnUnansweredChange)
{
    const int unanswered = cimple::SMIS_UnansweredCommand::MODIFY_INSTANCE_UNANSWERED;
    const std::string may = "the array may have carried it out";
    const std::string stopping = "the server is stopping";
    EXPECT_EQ(error_of_provider_status(cimple::GET_INSTANCE_NOT_FOUND, "p").code, CIM_ERR_NOT_FOUND);
    EXPECT_TRUE(says(error_of_provider_status(unanswered, "p"), may));

    auto stop = smis::platform::NamedEvent::create(cimple::SMIS_RequestContext::CANCEL_EVENT_NAME);
    ASSERT_TRUE(stop);
    stop->set();
    const CimError cut = error_of_provider_status(cimple::GET_INSTANCE_UNSUPPORTED, "p");
    const CimError sent = error_of_provider_status(unanswered, "p");
    const CimError done = error_of_provider_status(0, "p");
    stop->reset();

    EXPECT_EQ(cut.code, CIM_ERR_FAILED);
    EXPECT_TRUE(says(cut, stopping)) << cut.description;
    EXPECT_EQ(sent.code, CIM_ERR_FAILED);
    EXPECT_TRUE(says(sent, may)) << sent.description;
    EXPECT_EQ(done.code, 0);
}

// A request that needed an array not read yet fails naming it: neither "not
// found" nor a bare failure, while other statuses keep their codes.
TEST(CimStatus, AnArrayNotReadYetIsNamedInPlaceOfNotFoundOrFailed)
{
    using namespace cimple;
    SMIS_RequestContext context;
    SMIS_RequestContext::Scope scope(context);
    context.noteNotReadYet("10.0.0.4");
    for (const int status : {int(GET_INSTANCE_NOT_FOUND), int(ENUM_INSTANCES_FAILED), int(ENUM_REFERENCES_FAILED),
                             int(ENUM_ASSOCIATORS_FAILED), int(MODIFY_INSTANCE_FAILED)}) {
        const CimError e = error_of_provider_status(status, "p");
        EXPECT_EQ(e.code, CIM_ERR_FAILED) << status;
        EXPECT_TRUE(says(e, "array 10.0.0.4 not read yet")) << e.description;
    }
    EXPECT_EQ(error_of_provider_status(GET_INSTANCE_UNSUPPORTED, "p").code, CIM_ERR_NOT_SUPPORTED);
    EXPECT_EQ(error_of_provider_status(0, "p").code, 0);
}

} // namespace
} // namespace cimserver
