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

TEST_F(BootTest, TheLobbyShowsThatItsChatWasLost) {
    auto server = std::make_unique<Devserver>();
    const int bus = server->port("bus");
    ASSERT_GT(bus, 0);
    install({{"server", "http://127.0.0.1:1/game"}, {"chatPort", std::to_string(bus)}});
    fakeConnect();
    start();
    ASSERT_TRUE(runUntil([] { return shows("大厅已就绪"); }, 200000)) << errors();
    server.reset(); // the bus is gone
    ASSERT_TRUE(runUntil([] { return shows("[chat] 聊天已断开"); }, 200000)) << errors();
}

TEST_F(BootTest, ALobbyWhoseChatNeverConnectsSaysSo) {
    int port = 0;
    {
        Devserver gone;
        port = gone.port("bus");
        ASSERT_GT(port, 0);
    } // nothing listens there now
    install({{"server", "http://127.0.0.1:1/game"}, {"chatPort", std::to_string(port)}});
    fakeConnect();
    start();
    ASSERT_TRUE(runUntil([] { return shows("大厅已就绪 (聊天"); }, 200000)) << errors();
    EXPECT_TRUE(shows("[chat] 聊天"));
}

} // namespace boot_test
