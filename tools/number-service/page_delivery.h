// How a page reply travels to the client: at once, or by one of the transport
// faults (stall, cut chunked body, drip, oversized body); and the drip of a
// city reply.
#pragma once

#include <httplib.h>

#include <string>

#include "connection.h"
#include "service_options.h"

namespace vostrel::sim {

void DeliverPage(std::string body, const ServiceOptions& options, httplib::Response& response,
                 Connection& connection);

// Sends the body that `response` holds one byte per second instead, as the
// page drip does.
void DripBody(httplib::Response& response, Connection& connection);

}  // namespace vostrel::sim
