// kosmil32: small-body orbit integration.
#pragma once
