// The JVM toolkit's TCP event-bus bridge on loopback, as the real peer of the
// chat tests. Run with: vertx run Bridge.java -conf '{"port":N}' (0 = any).
// Prints "bridge port N" once it listens.
import io.vertx.core.AbstractVerticle;
import io.vertx.core.Promise;
import io.vertx.core.eventbus.DeliveryOptions;
import io.vertx.core.json.JsonObject;
import io.vertx.core.net.NetServer;
import io.vertx.core.net.NetServerOptions;
import io.vertx.ext.bridge.BridgeOptions;
import io.vertx.ext.bridge.PermittedOptions;
import io.vertx.ext.eventbus.bridge.tcp.TcpEventBusBridge;

import java.lang.reflect.Field;

public class Bridge extends AbstractVerticle {
  @Override
  public void start(Promise<Void> started) {
    int port = config().getInteger("port", 0);
    // Echo: the body and headers come back as the reply.
    vertx.eventBus().<JsonObject>consumer("echo",
        m -> m.reply(m.body(), new DeliveryOptions().setHeaders(m.headers())));
    // The client's ping: the pong carries the header url = p.
    vertx.eventBus().<JsonObject>consumer("p",
        m -> m.reply(new JsonObject().put("msg", "{}"), new DeliveryOptions().addHeader("url", "p")));
    // The chat room ("chat.room") needs no consumer: clients register it and publish to it.
    BridgeOptions rules = new BridgeOptions()
        .addInboundPermitted(new PermittedOptions().setAddressRegex(".*"))
        .addOutboundPermitted(new PermittedOptions().setAddressRegex(".*"));
    TcpEventBusBridge bridge = TcpEventBusBridge.create(vertx, rules, new NetServerOptions().setHost("127.0.0.1"));
    bridge.listen(port, "127.0.0.1", ar -> {
      if (ar.failed()) {
        started.fail(ar.cause());
        return;
      }
      try {
        // The bridge does not tell its port; its server does.
        Field f = bridge.getClass().getDeclaredField("server");
        f.setAccessible(true);
        System.out.println("bridge port " + ((NetServer) f.get(bridge)).actualPort());
        System.out.flush();
        started.complete();
      } catch (Exception e) {
        started.fail(e);
      }
    });
  }
}
