// The lobby joins the chat room of the devserver's event bus (the devserver
// as a process on loopback) and shows the line it hears.
#include "BootFixture.h"
#include "Devserver.h"

namespace boot_test {

TEST_F(BootTest, TheLobbyJoinsTheDevserversChatRoom) {
    Devserver server;
    const int bus = server.port("bus");
    ASSERT_GT(bus, 0);
    install({{"server", "http://127.0.0.1:1/game"}, {"chatPort", std::to_string(bus)}});
    fakeConnect();
    start();
    ASSERT_TRUE(runUntil([] { return shows("大厅已就绪"); }, 200000)) << errors();
    EXPECT_FALSE(shows("大厅已就绪 (无聊天)"));
    EXPECT_TRUE(shows("[chat] 玩家1 进入了大厅"));
    EXPECT_EQ(errors(), "");
}

} // namespace boot_test
